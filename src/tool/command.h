// The subcommands of sorvane-tool. Each is one function in a file of its own, called with the
// arguments from the subcommand's name on (argv[0] is the name). It returns the exit status:
// 0 on success, non-zero after one line on standard error that says why: each command opens a
// tool::ErrorLine for its run and says its own reasons through tool::Fail. Its arguments are
// read by its syntax (tool/command_line.h), which main's help lists too.
#pragma once

#include "tool/command_line.h"

int RunBuildCommand(int argc, char** argv);
int RunConvertCommand(int argc, char** argv);
int RunExtractCommand(int argc, char** argv);
int RunHotSyncCommand(int argc, char** argv);
int RunInspectCommand(int argc, char** argv);
int RunInstallCommand(int argc, char** argv);
int RunTargetsCommand(int argc, char** argv);
int RunUsersCommand(int argc, char** argv);

extern const tool::Syntax kBuildSyntax;
extern const tool::Syntax kConvertSyntax;
extern const tool::Syntax kExtractSyntax;
extern const tool::Syntax kHotSyncSyntax;
extern const tool::Syntax kInspectSyntax;
extern const tool::Syntax kInstallSyntax;
extern const tool::Syntax kTargetsSyntax;
extern const tool::Syntax kUsersSyntax;

// Exit statuses shared by the subcommands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Stopped by Ctrl-C (or SIGTERM), as a shell counts a command that SIGINT ended.
constexpr int kExitInterrupted = 128 + 2;
