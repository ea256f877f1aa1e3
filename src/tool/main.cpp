// sorvane-tool: the loader's logic without a window, for batches and scripts. What a command
// has to say about a failure, its own reasons and the message boxes of the shared code with
// their details, becomes one line on standard error (tool/error_line.h).
//
// A subcommand is added with its own file and one line in the table below.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/standard_output.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "ui/message_box.h"
#include "version.h"

namespace {

int RunHelpCommand(int argc, char** argv);

constexpr tool::Operand kHelpOperands[] = {
    {.name = "COMMAND", .about = "the command whose help is printed", .optional = true},
};

const tool::Syntax kHelpSyntax = {
    "help",
    "[COMMAND]",
    "print this list of the commands, or a command's usage and options",
    {},
    kHelpOperands};

struct Command {
    const tool::Syntax& syntax;
    int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {kBuildSyntax, RunBuildCommand},     {kConvertSyntax, RunConvertCommand},
    {kExtractSyntax, RunExtractCommand}, {kHotSyncSyntax, RunHotSyncCommand},
    {kInspectSyntax, RunInspectCommand}, {kInstallSyntax, RunInstallCommand},
    {kTargetsSyntax, RunTargetsCommand}, {kUsersSyntax, RunUsersCommand},
    {kHelpSyntax, RunHelpCommand},
};

const Command* FindCommand(std::string_view name) {
    for (const Command& c : kCommands) {
        if (c.syntax.command == name)
            return &c;
    }
    return nullptr;
}

int UnknownCommand(std::string_view name) {
    std::fprintf(stderr, "sorvane-tool: unknown command %s (try 'sorvane-tool help')\n",
                 platform::Quoted(name).c_str());
    return kExitUsage;
}

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: sorvane-tool COMMAND [ARGUMENTS]\n"
        "       sorvane-tool --version\n"
        "\n"
        "commands:\n",
        to);
    // Each command's usage as its own help begins, its summary below it.
    for (const Command& c : kCommands) {
        std::fprintf(to, "  %s\n      %s\n", tool::CommandWithSynopsis(c.syntax).c_str(),
                     tool::Wrapped(c.syntax.summary, 6).c_str());
    }
    std::fputs(
        "\n"
        "options:\n"
        "  -h, --help     print this help; after a command, that command's help\n"
        "  -V, --version  print the version\n"
        "  --             end the options: what follows is an argument, even one that\n"
        "                 starts with '-'\n"
        "\n"
        "An option's value is its next argument or follows an '=': --user NAME or\n"
        "--user=NAME.\n",
        to);
}

int RunHelpCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kHelpSyntax, argc, argv, &status);
    if (!args)
        return status;
    if (args->Operands().empty()) {
        PrintUsage(stdout);
        return kExitOk;
    }
    const Command* command = FindCommand(args->Operands()[0]);
    if (!command)
        return UnknownCommand(args->Operands()[0]);
    tool::PrintHelp(command->syntax, stdout);
    return kExitOk;
}

int Dispatch(int argc, char** argv, std::string* command) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string_view first = argv[1];
    if (first == "--version" || first == "-V") {
        std::printf("sorvane-tool %s\n", kProgramVersion);
        return kExitOk;
    }
    // "--help build" asks for the same as "help build".
    const Command* found =
        first == "--help" || first == "-h" ? FindCommand("help") : FindCommand(first);
    if (!found)
        return UnknownCommand(first);
    *command = found->syntax.command;
    return found->run(argc - 1, argv + 1);
}

}  // namespace

int main(int argc, char** argv) {
    platform::CheckStandardOutput();
    ui::SetAppTitle("sorvane-tool");
    std::string command;
    const int status = Dispatch(argc, argv, &command);
    // A command that failed has said why (tool/error_line.h) and keeps its status; a failed
    // write fails a command that did its work.
    const std::optional<std::string> writeError = platform::CloseStandardOutput();
    if (!writeError || status != kExitOk)
        return status;
    if (command.empty()) {
        std::fprintf(stderr, "sorvane-tool: %s\n", writeError->c_str());
        return kExitFailed;
    }
    return tool::Fail(command, *writeError);
}
