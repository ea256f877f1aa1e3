// Calls a subcommand of sorvane-tool in-process, with its arguments from the subcommand's
// name on, and captures what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test {

struct ToolOutput {
    int status;
    std::string out;
    std::string err;
};

inline ToolOutput CallTool(int (*command)(int, char**), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);  // as main's argv ends
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = command(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
}

}  // namespace test
