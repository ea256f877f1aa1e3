// Calls a subcommand of sorvane-tool in-process and captures what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pdb_test {

struct Output {
    int status;
    std::string out;
    std::string err;
};

// args is a copy, so argv can hand the command writable pointers into its strings, which live
// until the command has returned. Its return value becomes status, and the two streams are
// captured apart.
inline Output Call(int (*command)(int, char**), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = command(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
}

}  // namespace pdb_test
