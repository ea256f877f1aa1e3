// Another program run beside ours without waiting for it: started with fork and exec (no shell,
// so no argument is ever parsed as a command), in a process group of its own, with standard
// input and output on /dev/null and standard error in an unnamed temporary file, which
// ErrorText reads back. At most one program per object; it is stopped and reaped when the
// object goes, and it never outlives this program: the kernel kills it when this program ends
// however it ends, and EndChildrenOnTerminationSignals ends its whole group on the signals of
// a terminal or a logout.
//
// A program that has ended is reaped by the next call of IsRunning(), Start() or Stop(), so it
// never lingers as a zombie past the object's next use.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (a path to an executable file; no search) with argv as its arguments,
    // stopping any program this object still runs. False when it could not be started. With
    // `outputFd` or `errorFd` the program's standard output or error goes there instead of
    // /dev/null.
    bool Start(const std::vector<std::string>& argv, int outputFd = -1, int errorFd = -1);
    // True while the program runs; reaps it once it has ended.
    bool IsRunning();
    // Asks the program's process group to end (SIGTERM), forces it (SIGKILL) after a short
    // grace, and reaps it. Nothing happens when nothing runs.
    void Stop();
    // The running program's process id, or -1.
    pid_t Pid() const { return pid_; }
    // When the program has ended: reaps it, sets *waitStatus (as waitpid gives it) and returns
    // true. False while it runs or when nothing runs.
    bool Finished(int* waitStatus);
    // Waits at most `limit` for the program to end; its exit status (128 + the signal for one
    // killed) when it has, nothing while it runs on. The program is not reaped here.
    std::optional<int> EndedWithin(std::chrono::milliseconds limit);
    // What the program wrote to its standard error, its first `limit` bytes at most; "" when
    // none.
    std::string ErrorText(std::size_t limit) const;

  private:
    pid_t pid_ = -1;
    int errors_ = -1;
};

// How a program run to its end ended; what it printed went to the run's sink.
struct ProgramRun {
    enum class End { Exited, Signalled, TimedOut, Cancelled, NotStarted };
    End end = End::NotStarted;
    int exitCode = -1;  // for Exited
};

enum class OutputStream { Output, Errors };
// Is given everything a program prints, in the order each stream printed it.
using OutputSink = std::function<void(OutputStream stream, std::string_view bytes)>;

// Runs argv (as ChildProcess::Start does) and waits for it, reading what it prints to the end:
// all of it goes to `sink`, as it comes, and nothing of it is kept. After `limit`, or as
// soon as `keepWaiting` (asked every few tens of milliseconds) says no, its process group is
// stopped, since some tools wait for a device for ever; and when it ends, whatever it left
// running in its group is ended with it. Once it has ended, its streams are read for a short
// grace more and no longer: a process outside its group may hold them open for ever.
ProgramRun RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                    const std::function<bool()>& keepWaiting = {}, const OutputSink& sink = {});

// Starts argv (a path to an executable, as ChildProcess::Start takes it) and lets it go: it runs
// in a session of its own, not as our child (so it is never left a zombie of ours, and it
// outlives us), with its standard streams on /dev/null. For programs that hand work to the
// desktop and may stay, such as a file manager. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);
// Sends `signal` to the process group of every program a ChildProcess runs; safe in a signal
// handler.
void SignalRunningChildren(int signal);
// Installs handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT that end every running program's
// group and then end this program as the signal would have.
void EndChildrenOnTerminationSignals();

// The executable named `name` in the first folder of the PATH-style list `path` that holds
// one. Only absolute folders are searched: an empty or relative entry would mean the working
// directory, which is whatever folder the user is browsing. "" when there is none.
std::string FindProgram(const std::string& name, const std::string& path);

}  // namespace platform
