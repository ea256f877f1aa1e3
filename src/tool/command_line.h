// How every command of sorvane-tool reads its arguments, as the GNU tools do: an option's value
// comes as "--user NAME" or "--user=NAME", options and arguments in any order, "--" ends the
// options (what follows is an argument even when it starts with "-"), and "-h" or "--help"
// prints the command's help on standard output. A command line the syntax does not allow is
// refused with one line that says what is wrong and gives the usage, and the usage status.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tool {

struct Option {
    std::string_view name;   // "--user"
    std::string_view value;  // what it takes, as the usage names it: "NAME"
    std::string_view about;  // its line in the command's help
    bool required = false;
    // An empty value is refused unless the command has a better reason to give for it.
    bool mayBeEmpty = false;
};

struct Operand {
    std::string_view name;  // "BOOKDIR"
    std::string_view about;
    bool optional = false;  // only one operand of a command may be optional
};

struct Syntax {
    std::string_view command;   // "hotsync"
    std::string_view synopsis;  // what follows the command in its usage line
    std::string_view summary;   // what the command does, one line
    std::span<const Option> options;
    std::span<const Operand> operands;
};

// A command line read by its syntax: the operands in their order, each option given once.
class Arguments {
  public:
    const std::vector<std::string>& Operands() const { return operands_; }
    // The option's value, or nullptr when it was not given.
    const std::string* Value(std::string_view option) const;

  private:
    friend std::optional<Arguments> ReadArguments(const Syntax&, int, char**, int*);
    std::vector<std::string> operands_;
    std::vector<std::pair<std::string_view, std::string>> values_;
};

// Reads a command's arguments (argv[0] is the command's name). nullopt when the command is not
// to run, with *status set: its help was asked for and printed (0), or the line broke the
// syntax and UsageError said how (2).
std::optional<Arguments> ReadArguments(const Syntax& syntax, int argc, char** argv, int* status);

// "sorvane-tool CMD: REASON (usage: sorvane-tool CMD SYNOPSIS)" into the open ErrorLine, for a
// rule of the command's own that its arguments broke. Returns the usage status.
int UsageError(const Syntax& syntax, const std::string& reason);

// "CMD SYNOPSIS", as the command is given.
std::string CommandWithSynopsis(const Syntax& syntax);
// "usage: sorvane-tool CMD SYNOPSIS"
std::string UsageLine(const Syntax& syntax);

// The reasons ReadArguments gives, for a command's own rule that comes to the same.
std::string UnexpectedArgument(std::string_view argument);  // "unexpected argument 'x'"
std::string Missing(std::string_view what);                 // "FOLDER is missing"

// The command's usage, what it does, its arguments and its options.
void PrintHelp(const Syntax& syntax, std::FILE* to);

// The text broken between words into lines that fit a terminal of 80 columns when each begins
// at column `indent`: the lines after the first start with that many spaces, the first with none.
std::string Wrapped(std::string_view text, std::size_t indent);

}  // namespace tool
