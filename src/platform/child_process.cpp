#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

// How long a program may take to end after SIGTERM before it is killed. Stop runs on the
// window's thread, so this stays short.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
constexpr auto kStopPoll = std::chrono::milliseconds(5);

// The process groups of the programs running now, for the termination handler: plain atomic
// slots, which a signal handler may read.
constexpr int kMaxRunning = 16;
std::atomic<pid_t> g_running[kMaxRunning];

void Register(pid_t pid) {
    for (auto& slot : g_running) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid))
            return;
    }
}

void Unregister(pid_t pid) {
    for (auto& slot : g_running) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void EndChildrenThenEnd(int signal) {
    SignalRunningChildren(SIGTERM);
    // The action is the default again (SA_RESETHAND) and the signal is not blocked
    // (SA_NODEFER): it ends the program as it would have without this handler.
    ::raise(signal);
}

// Where the program's standard error goes: an unnamed file in the temporary folder, read back
// by ErrorText; -1 when none can be made (standard error then goes to /dev/null).
int OpenErrorFile() {
    const std::string dir = SystemTempDir();
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = JoinPath(dir, "sorvane-errors-XXXXXX");
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

// The child's side of Start, between fork and exec: only async-signal-safe calls. Its own
// process group; killed by the kernel when this program ends, however it ends; every signal
// at its default and none blocked, whatever the window's toolkit did to ours; /dev/null for
// input, and for output unless `outputFd` is given. An exec that fails writes its errno to
// `report`.
[[noreturn]] void RunChild(const char* path, char* const* args, int outputFd, int errorFile,
                           int report, pid_t parent) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above took effect.
    if (::getppid() != parent)
        ::_exit(127);
    struct sigaction initial {};
    initial.sa_handler = SIG_DFL;
    sigemptyset(&initial.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &initial, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0)
        ::dup2(null, STDIN_FILENO);
    ::dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
    ::dup2(errorFile >= 0 ? errorFile : null, STDERR_FILENO);
    ::execve(path, args, environ);
    const int error = errno;
    [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// argv as execve takes it: pointers into the strings, ending in a null pointer.
std::vector<char*> ExecArguments(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

enum class ChildState { Running, Ended, Gone };

// Whether `pid` still runs. An ended child is left a zombie, so its id (and the id of its
// process group) cannot be taken by another process until Reap. Gone: it is no child of ours
// any more (someone else reaped it), so its id must not be signalled at all.
ChildState StateOf(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid ? ChildState::Ended : ChildState::Running;
        if (errno != EINTR)
            return ChildState::Gone;
    }
}

// To the child's process group, or to the child alone should it have left the group.
void Signal(pid_t pid, int signal) {
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

void Reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv, int outputFd, int errorFd) {
    Stop();
    if (argv.empty() || argv[0].empty())
        return false;
    // Everything the child needs is made before fork: it may not allocate.
    std::vector<char*> args = ExecArguments(argv);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // A given error descriptor is the caller's; the unnamed file is ours.
    const int errorFile = errorFd >= 0 ? ::fcntl(errorFd, F_DUPFD_CLOEXEC, 0) : OpenErrorFile();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        RunChild(argv[0].c_str(), args.data(), outputFd, errorFile, report[1], parent);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        if (errorFile >= 0)
            ::close(errorFile);
        return false;
    }
    // Both sides make the group, so that it exists whichever runs first.
    ::setpgid(pid, pid);
    // The pipe closes at the exec; an errno arrives when the exec failed.
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n > 0) {
        Reap(pid);
        if (errorFile >= 0)
            ::close(errorFile);
        return false;
    }
    pid_ = pid;
    // The caller reads what it gave; ErrorText reads only the unnamed file.
    if (errorFd >= 0) {
        if (errorFile >= 0)
            ::close(errorFile);
    } else {
        errors_ = errorFile;
    }
    Register(pid);
    return true;
}

std::optional<int> ChildProcess::EndedWithin(std::chrono::milliseconds limit) {
    if (pid_ < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            if (info.si_pid == pid_)
                return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kStopPoll);
    }
}

std::string ChildProcess::ErrorText(std::size_t limit) const {
    if (errors_ < 0)
        return {};
    std::string text(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::pread(errors_, text.data() + got, limit - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

bool ChildProcess::IsRunning() {
    if (pid_ < 0)
        return false;
    if (StateOf(pid_) == ChildState::Running)
        return true;
    Stop();  // ends what the program left behind in its group, and reaps it
    return false;
}

bool ChildProcess::Finished(int* waitStatus) {
    if (pid_ < 0 || StateOf(pid_) != ChildState::Ended)
        return false;
    while (::waitpid(pid_, waitStatus, 0) < 0 && errno == EINTR) {
    }
    Unregister(pid_);
    pid_ = -1;
    return true;
}

void ChildProcess::Stop() {
    if (errors_ >= 0) {
        ::close(errors_);
        errors_ = -1;
    }
    if (pid_ < 0)
        return;
    const pid_t pid = pid_;
    pid_ = -1;
    Unregister(pid);
    if (StateOf(pid) == ChildState::Gone)
        return;
    // The whole group: a player started through a wrapper script ends with its script. The
    // group's id is the child's, and no other process can take it while the child is unreaped.
    Signal(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    ChildState state;
    while ((state = StateOf(pid)) == ChildState::Running &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kStopPoll);
    }
    if (state == ChildState::Gone)
        return;
    Signal(pid, SIGKILL);
    Reap(pid);
}

void SignalRunningChildren(int signal) {
    for (auto& slot : g_running) {
        const pid_t pid = slot.load();
        if (pid > 0)
            Signal(pid, signal);
    }
}

void EndChildrenOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = EndChildrenThenEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &action, nullptr);
}

namespace {

constexpr auto kRunPoll = std::chrono::milliseconds(25);
// How long the streams are still read after the program ended, for what it printed last.
constexpr auto kDrainGrace = std::chrono::milliseconds(250);

// One of the program's two streams, read as it comes.
class StreamReader {
  public:
    StreamReader(int fd, OutputStream stream, const OutputSink& sink)
        : fd_(fd), stream_(stream), sink_(sink) {}
    ~StreamReader() { ::close(fd_); }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    bool Open() const { return open_; }
    // The descriptor to poll, -1 once the stream has ended.
    int PollFd() const { return open_ ? fd_ : -1; }

    // Reads what is there without waiting, until the stream ends or has nothing more now.
    void Read() {
        char buffer[65536];
        while (open_) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                open_ = false;
                return;
            }
            if (sink_)
                sink_(stream_, std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }

  private:
    int fd_;
    OutputStream stream_;
    const OutputSink& sink_;
    bool open_ = true;
};

// When the program has ended, its result in *run (the program left unreaped, so that its
// process group can still be ended).
bool EndedInto(pid_t pid, ProgramRun* run) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid) {
        return false;
    }
    if (info.si_code == CLD_EXITED) {
        run->end = ProgramRun::End::Exited;
        run->exitCode = info.si_status;
    } else {
        run->end = ProgramRun::End::Signalled;
    }
    return true;
}

}  // namespace

ProgramRun RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                    const std::function<bool()>& keepWaiting, const OutputSink& sink) {
    ProgramRun run;
    // One pipe per stream: a program's buffered output and its unbuffered errors would
    // otherwise mix within a line.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    // Only our ends wait for nothing: a program whose writes failed when the pipe is full
    // would lose what it prints.
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    StreamReader output(out[0], OutputStream::Output, sink);
    StreamReader errors(err[0], OutputStream::Errors, sink);
    ChildProcess child;
    const bool started = child.Start(argv, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    if (!started)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto stopped = [&](ProgramRun::End why) {
        run.end = why;
        child.Stop();
        return run;
    };
    // Set once the program has ended: until when what it printed last is still read.
    std::optional<std::chrono::steady_clock::time_point> drainUntil;
    // Until both streams end: what the program printed last comes after it exited.
    while (output.Open() || errors.Open()) {
        pollfd fds[] = {{output.PollFd(), POLLIN, 0}, {errors.PollFd(), POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(kRunPoll.count()));
        output.Read();
        errors.Read();
        const auto now = std::chrono::steady_clock::now();
        if (!drainUntil && EndedInto(child.Pid(), &run)) {
            // Whatever it started in its group goes with it (and may hold the streams open).
            child.Stop();
            drainUntil = now + kDrainGrace;
            continue;
        }
        if (drainUntil) {
            // The program has ended; a process outside its group (one it started in a session
            // of its own) may keep the streams open for ever, and is not waited for.
            if (now >= *drainUntil || (keepWaiting && !keepWaiting()))
                return run;
            continue;
        }
        if (keepWaiting && !keepWaiting())
            return stopped(ProgramRun::End::Cancelled);
        if (now >= deadline)
            return stopped(ProgramRun::End::TimedOut);
    }
    // The streams ended (the program closed them): the program itself may run on.
    while (!drainUntil && !EndedInto(child.Pid(), &run)) {
        if (keepWaiting && !keepWaiting())
            return stopped(ProgramRun::End::Cancelled);
        if (std::chrono::steady_clock::now() >= deadline)
            return stopped(ProgramRun::End::TimedOut);
        std::this_thread::sleep_for(kStopPoll);
    }
    child.Stop();
    return run;
}

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args = ExecArguments(argv);
    // Our child only starts the program's parent and ends; the program is adopted by init.
    // The exec's success is told through a pipe that closes on exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        // Only calls that are safe after fork in a threaded program.
        const char failed = 1;
        ::setsid();
        const pid_t program = ::fork();
        if (program < 0)
            (void)!::write(report[1], &failed, 1);
        if (program != 0)
            ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(args[0], args.data());
        (void)!::write(report[1], &failed, 1);
        ::_exit(127);
    }
    ::close(report[1]);
    Reap(middle);
    char failed = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return n == 0;
}

std::string FindProgram(const std::string& name, const std::string& path) {
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(':', begin);
        if (end == std::string::npos)
            end = path.size();
        // The folder, then the name joined to it.
        std::string candidate = path.substr(begin, end - begin);
        begin = end + 1;
        if (candidate.empty() || candidate[0] != '/')
            continue;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace platform
