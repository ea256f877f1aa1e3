#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// How long a program may take to end after SIGTERM before it is killed. Stop runs on the
// window's thread, so this stays short.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
constexpr auto kStopPoll = std::chrono::milliseconds(5);

// Frees what posix_spawn needed, whichever way Start leaves.
class SpawnSetup {
  public:
    SpawnSetup() {
        m_ok = posix_spawn_file_actions_init(&m_actions) == 0;
        m_ok = posix_spawnattr_init(&m_attr) == 0 && m_ok;
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // /dev/null for the three standard streams (or the descriptors given for output and
    // error); its own process group; every signal at its default and none blocked, whatever the
    // window's toolkit did to ours.
    bool Prepare(int outputFd, int errorFd) {
        if (!m_ok)
            return false;
        const int given[] = {-1, outputFd, errorFd};
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            bool done =
                given[fd] >= 0
                    ? posix_spawn_file_actions_adddup2(&m_actions, given[fd], fd) == 0
                    : posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags, 0) == 0;
            if (!done)
                return false;
        }
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        return posix_spawnattr_setpgroup(&m_attr, 0) == 0 &&
               posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
               posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
               posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF) == 0;
    }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attr; }

  private:
    bool m_ok = false;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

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
    SpawnSetup setup;
    if (!setup.Prepare(outputFd, errorFd))
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0].c_str(), setup.Actions(), setup.Attributes(), args.data(),
                    environ) != 0) {
        return false;
    }
    m_pid = pid;
    return true;
}

bool ChildProcess::IsRunning() {
    if (m_pid < 0)
        return false;
    if (StateOf(m_pid) == ChildState::Running)
        return true;
    Stop();  // ends what the program left behind in its group, and reaps it
    return false;
}

bool ChildProcess::Finished(int* waitStatus) {
    if (m_pid < 0 || StateOf(m_pid) != ChildState::Ended)
        return false;
    while (::waitpid(m_pid, waitStatus, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return true;
}

void ChildProcess::Stop() {
    if (m_pid < 0)
        return;
    const pid_t pid = m_pid;
    m_pid = -1;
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

namespace {

constexpr auto kRunPoll = std::chrono::milliseconds(25);

// Reads what is there without waiting; false once the writing ends are all closed.
bool Drain(int fd, std::string* output) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output->append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace

ProgramRun RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                    const std::function<bool()>& keepWaiting) {
    ProgramRun run;
    // One pipe per stream: a program's buffered output and its unbuffered errors would
    // otherwise mix within a line.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0)
        return run;
    if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    ChildProcess child;
    const bool started = child.Start(argv, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool outOpen = started, errOpen = started;
    while (started) {
        // The output first: a program that has ended may have left some unread.
        outOpen = outOpen && Drain(out[0], &run.output);
        errOpen = errOpen && Drain(err[0], &run.errors);
        if (child.Finished(&status)) {
            Drain(out[0], &run.output);
            Drain(err[0], &run.errors);
            break;
        }
        if (keepWaiting && !keepWaiting()) {
            run.end = ProgramRun::End::Cancelled;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            run.end = ProgramRun::End::TimedOut;
            break;
        }
        pollfd fds[] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(kRunPoll.count()));
    }
    ::close(out[0]);
    ::close(err[0]);
    if (!started || run.end != ProgramRun::End::NotStarted) {
        child.Stop();
        return run;
    }
    if (WIFEXITED(status)) {
        run.end = ProgramRun::End::Exited;
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.end = ProgramRun::End::Signalled;
    }
    return run;
}

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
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
        std::string folder = path.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder.back() == '/' ? folder + name : folder + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace platform
