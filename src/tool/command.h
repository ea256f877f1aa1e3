// The subcommands of sorvane-tool. Each is one function in a file of its own, called with the
// arguments from the subcommand's name on (argv[0] is the name). It returns the exit status:
// 0 on success, non-zero after one line on standard error that says why: each command opens a
// tool::ErrorLine for its run and says its own reasons through tool::Fail.
#pragma once

int RunBuildCommand(int argc, char** argv);
int RunConvertCommand(int argc, char** argv);
int RunExtractCommand(int argc, char** argv);
int RunHotSyncCommand(int argc, char** argv);
int RunInspectCommand(int argc, char** argv);
int RunInstallCommand(int argc, char** argv);
int RunTargetsCommand(int argc, char** argv);
int RunUsersCommand(int argc, char** argv);

// Exit statuses shared by the subcommands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Stopped by Ctrl-C (or SIGTERM), as a shell counts a command that SIGINT ended.
constexpr int kExitInterrupted = 128 + 2;
