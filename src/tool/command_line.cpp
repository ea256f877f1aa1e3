/*
 * Turns a command line into operands and option values by a command's Syntax, and writes the usage
 * line, refusals and help from that same Syntax, so the help and the parser cannot disagree about
 * an option's name. ReadArguments walks argv once, then checks what can only be known at the end:
 * missing operands, surplus ones and required options. The first broken rule ends the reading
 * through UsageError; a help request ends it too, with a success status.
 */
#include "tool/command_line.h"

#include <algorithm>

#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace tool {
namespace {

// Names must match in full, dashes included: "--us" does not find "--user".
const Option* FindOption(const Syntax& syntax, std::string_view name) {
    for (const Option& option : syntax.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// The operand that the given ones leave missing, when there is one: they fill the required
// operands first, the optional one only once all of those are given.
std::optional<std::string_view> MissingOperand(const Syntax& syntax, std::size_t given) {
    std::size_t filled = 0;
    for (const Operand& operand : syntax.operands) {
        if (operand.optional)
            continue;
        // For required operands IN and OUT with one given, IN compares 0 with 1 and passes, then
        // OUT compares 1 with 1 and is returned as missing.
        if (filled++ == given)
            return operand.name;
    }
    return std::nullopt;
}

void PrintTable(std::FILE* to, const char* title,
                const std::vector<std::pair<std::string, std::string_view>>& rows) {
    if (rows.empty())
        return;
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    std::fprintf(to, "\n%s:\n", title);
    for (const auto& [left, about] : rows) {
        // The 4 is the two spaces before the left column plus the two after it. With "-h, --help"
        // as the widest entry, 10 bytes, the wrapped lines start at column 14, under the first
        // one.
        std::fprintf(to, "  %-*s  %s\n", static_cast<int>(width), left.c_str(),
                     Wrapped(about, width + 4).c_str());
    }
}

}  // namespace

// The pointer leads into this object's own list, so it must not outlive the Arguments. An option
// given with an empty value yields a pointer to an empty string, not nullptr.
const std::string* Arguments::Value(std::string_view option) const {
    for (const auto& [name, value] : values_) {
        if (name == option)
            return &value;
    }
    return nullptr;
}

std::optional<Arguments> ReadArguments(const Syntax& syntax, int argc, char** argv, int* status) {
    Arguments args;
    // Sets the status and yields nullopt in one step, so no refusal can leave *status at the
    // caller's earlier value.
    const auto refuse = [&](const std::string& reason) {
        *status = UsageError(syntax, reason);
        return std::nullopt;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" counts as an operand, and after "--" so does everything else, a second "--"
        // included.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            args.operands_.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            // Acts at once, so help is printed even when operands are missing; a mistake earlier
            // on the line is still refused first.
            PrintHelp(syntax, stdout);
            *status = kExitOk;
            return std::nullopt;
        }
        // Without "=", find gives npos and the name is the whole argument. Only the first "="
        // splits: "--user=a=b" has the value "a=b".
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (name == "--help" || name == "-h")
            return refuse(std::string(name) + " takes no value");
        // A single-dash argument other than the help one is unknown whatever the syntax lists.
        const Option* option = name.starts_with("--") ? FindOption(syntax, name) : nullptr;
        if (!option)
            return refuse("unknown option " + platform::Quoted(name));
        const std::string valueName(option->value);
        std::string value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            // Taken whatever it starts with, as "--port -h" gives the port "-h".
            value = argv[++i];
        } else {
            return refuse(std::string(name) + " needs a " + valueName);
        }
        // Catches "--user=" as well as an empty argument after "--user".
        if (value.empty() && !option->mayBeEmpty)
            return refuse(std::string(name) + " needs a " + valueName + ", not an empty one");
        if (args.Value(option->name))
            return refuse(std::string(name) + " is given twice");
        // The key is a view of the syntax's own text, so that text must live as long as the
        // Arguments.
        args.values_.emplace_back(option->name, std::move(value));
    }
    if (std::optional<std::string_view> missing = MissingOperand(syntax, args.operands_.size()))
        return refuse(Missing(*missing));
    // With two operands allowed and three given, index 2 names the first one too many.
    if (args.operands_.size() > syntax.operands.size())
        return refuse(UnexpectedArgument(args.operands_[syntax.operands.size()]));
    for (const Option& option : syntax.options) {
        if (option.required && !args.Value(option.name))
            return refuse(Missing(std::string(option.name) + " " + std::string(option.value)));
    }
    return args;
}

int UsageError(const Syntax& syntax, const std::string& reason) {
    return Fail(std::string(syntax.command), reason + " (" + UsageLine(syntax) + ")", kExitUsage);
}

std::string CommandWithSynopsis(const Syntax& syntax) {
    std::string line(syntax.command);
    if (!syntax.synopsis.empty())
        line += " " + std::string(syntax.synopsis);
    return line;
}

std::string UsageLine(const Syntax& syntax) {
    return "usage: sorvane-tool " + CommandWithSynopsis(syntax);
}

std::string UnexpectedArgument(std::string_view argument) {
    return "unexpected argument " + platform::Quoted(argument);
}

std::string Missing(std::string_view what) {
    return std::string(what) + " is missing";
}

std::string Wrapped(std::string_view text, std::size_t indent) {
    constexpr std::size_t kColumns = 79;  // the last column of 80 left free, as terminals wrap
    std::string out;
    std::size_t column = indent;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        // The test for npos is needed: npos + 1 wraps to 0, which would leave the last word in
        // place and loop for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // column equals indent only at the start of a line, so a word too long for any line is
        // written whole rather than preceded by an empty line. At column 70 a word of 8 bytes ends
        // at 79 and stays; one of 9 moves down.
        if (column > indent && column + 1 + word.size() > kColumns) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out;
}

void PrintHelp(const Syntax& syntax, std::FILE* to) {
    std::fprintf(to, "%s\n\n%s\n", UsageLine(syntax).c_str(), Wrapped(syntax.summary, 0).c_str());
    std::vector<std::pair<std::string, std::string_view>> operands;
    for (const Operand& operand : syntax.operands)
        operands.emplace_back(std::string(operand.name), operand.about);
    PrintTable(to, "arguments", operands);
    std::vector<std::pair<std::string, std::string_view>> options;
    for (const Option& option : syntax.options)
        options.emplace_back(std::string(option.name) + " " + std::string(option.value),
                             option.about);
    // Added by hand because ReadArguments handles help itself, outside syntax.options. It also
    // means the options table is never empty, whereas a command without operands gets no arguments
    // table.
    options.emplace_back("-h, --help", "print this help");
    PrintTable(to, "options", options);
}

}  // namespace tool
