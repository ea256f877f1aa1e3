#include "support/program_runs.h"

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

}  // namespace test
