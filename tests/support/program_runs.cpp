#include "support/program_runs.h"

#include <thread>

#include "support/temp_home.h"

namespace test {

PrintedRun RunPrinting(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                       const std::function<bool()>& keepWaiting) {
    PrintedRun printed;
    printed.run = platform::RunToEnd(
        argv, limit, keepWaiting, [&](platform::OutputStream stream, std::string_view bytes) {
            (stream == platform::OutputStream::Output ? printed.output : printed.errors)
                .append(bytes);
        });
    return printed;
}

bool ProcessEnds(pid_t pid, std::chrono::milliseconds limit) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string fields = ReadFile(stat);
        // The state follows the name in brackets: "Z" for a zombie.
        if (fields.empty() || fields.find(") Z ") != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace test
