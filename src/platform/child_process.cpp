#include "platform/child_process.h"

#include <fcntl.h>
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

    // /dev/null for the three standard streams; its own process group; every signal at its
    // default and none blocked, whatever the window's toolkit did to ours.
    bool Prepare() {
        if (!m_ok)
            return false;
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags, 0) != 0)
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

bool ChildProcess::Start(const std::vector<std::string>& argv) {
    Stop();
    if (argv.empty() || argv[0].empty())
        return false;
    SpawnSetup setup;
    if (!setup.Prepare())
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
