/*
 * Starts programs and gathers what they print, or watches a process end. RunPrinting leaves the
 * running to platform::RunToEnd, while RunAndInterrupt forks by itself because it must send a
 * signal in the middle of the run. ProcessEnds polls /proc, since waitpid works only on the
 * caller's own children.
 */
#include "support/program_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

InterruptedRun RunAndInterrupt(const std::vector<std::string>& argv,
                               const std::function<bool(const std::string& errors)>& ready) {
    InterruptedRun run;
    int err[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copy that dup2 makes
    // as standard error stays open.
    if (::pipe2(err, O_CLOEXEC) != 0)
        return run;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t program = ::fork();
    if (program == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(err[1]);
    char buffer[256];
    const auto read = [&] {
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n > 0)
            run.errors.append(buffer, static_cast<std::size_t>(n));
        return n > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polling for 10 ms at a time lets ready and the deadline be checked even while the program is
    // silent.
    while (program > 0 && !ready(run.errors) && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{err[0], POLLIN, 0};
        if (::poll(&fd, 1, 10) > 0 && !read())
            break;  // the program closed its standard error
    }
    if (program > 0)
        ::kill(program, SIGINT);
    // Drains the pipe before waiting, or a program with much left to write could block and never
    // exit. End of file comes only because the parent closed its own write end after the fork.
    while (read()) {
    }
    ::close(err[0]);
    int status = 0;
    if (program > 0 && ::waitpid(program, &status, 0) == program && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

bool ProcessEnds(pid_t pid, std::chrono::milliseconds limit) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string fields = ReadFile(stat);
        // The state follows the name in brackets: "Z" for a zombie.
        if (fields.empty() || fields.find(") Z ") != std::string::npos)
            return true;
        // Checked after the state, so even a zero limit looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace test
