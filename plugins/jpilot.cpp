#include "plugins/jpilot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "hotsync/install_api.h"
#include "plugins/file_copy.h"
#include "plugins/last_failure.h"
#include "plugins/text_bytes.h"

namespace instaide {
namespace {

constexpr const char* kRcFile = "jpilot.rc";
constexpr const char* kInstallList = "jpilot.install";
constexpr const char* kJPilotRewrite = "jpilot.install.tmp";
constexpr const char* kUserKey = "user";
// Our own writers and J-Pilot's install window hold the list for a moment; J-Pilot's HotSync
// holds it for its whole pass, which the caller waits out (kInstallListBusy).
constexpr auto kLockWait = std::chrono::milliseconds(500);
// J-Pilot renames its .tmp over the list right after it lets the locks go. A .tmp that stays
// longer while nobody holds the list is one a J-Pilot that was stopped left behind.
constexpr auto kRewriteWait = std::chrono::seconds(1);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// The list's lines, each with its "\n" when it had one, so they go back byte for byte.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t end = bytes.find('\n', begin);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Lock { Held, Busy, Failed };

// Both kinds of J-Pilot's lock on `fd`, without waiting.
Lock TryLock(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &range) != 0) {
        if (errno == EACCES || errno == EAGAIN || errno == EINTR)
            return Lock::Busy;
        // No locks on this file system: J-Pilot goes on without them too.
        return errno == ENOLCK ? Lock::Held : Lock::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return Lock::Busy;
        return errno == ENOLCK || errno == EOPNOTSUPP ? Lock::Held : Lock::Failed;
    }
    return Lock::Held;
}

// The home's install list, open and locked as J-Pilot locks it, for as long as the object
// lives. The descriptor is the only one this process has on the list: closing any other
// descriptor of the file would let the fcntl lock go.
class LockedList {
  public:
    explicit LockedList(const std::string& home) : home_(home) { code_ = Open(); }
    ~LockedList() { Close(); }
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    std::int32_t Code() const { return code_; }
    int Fd() const { return fd_; }
    // The regular file locked: the list, or the file it links to.
    const std::string& File() const { return file_; }

  private:
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    std::int32_t Open() {
        const std::string list = InstallListPath(home_);
        const std::string rewrite = JPilotFolder(home_) + "/" + kJPilotRewrite;
        const auto start = std::chrono::steady_clock::now();
        // Each look again is bounded: a list that goes on changing under us is as busy as one
        // that is held.
        const auto changing = [&] {
            return Fail(kInstallListBusy, "J-Pilot's install list " + Quoted(list) +
                                              " kept changing while it was locked");
        };
        for (;; std::this_thread::sleep_for(kLockPoll)) {
            Close();
            const auto waited = std::chrono::steady_clock::now() - start;
            if (std::int32_t code = FileToReplace(list, &file_); code != kInstallOk)
                return code;
            // Never waited on: a FIFO would block the open, anything else the read.
            fd_ =
                ::open(file_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
            struct stat locked {};
            if (fd_ < 0 || ::fstat(fd_, &locked) != 0) {
                const int error = errno;
                if (error != ELOOP)
                    return FailWithError(kInstallWriteFailed, "cannot open " + Quoted(file_),
                                         error);
                if (waited >= kLockWait)
                    return changing();
                continue;  // made a link since we looked: look again
            }
            if (!S_ISREG(locked.st_mode))
                return Fail(kInstallListUnusable, Quoted(file_) + " is not a regular file");
            const Lock lock = TryLock(fd_);
            if (lock == Lock::Failed) {
                const int error = errno;
                return FailWithError(kInstallWriteFailed, "cannot lock " + Quoted(file_), error);
            }
            if (lock == Lock::Busy) {
                if (waited >= kLockWait) {
                    return Fail(kInstallListBusy, "J-Pilot holds its install list " + Quoted(list) +
                                                      ": it is syncing");
                }
                continue;
            }
            // J-Pilot has let its locks go and is about to rename its new list over this one.
            // Looked at first: a rename after this look shows in the comparison below.
            struct stat pending {};
            if (::lstat(rewrite.c_str(), &pending) == 0 && waited < kRewriteWait)
                continue;
            // While we waited, J-Pilot (or another writer) may have renamed a new list over the
            // file we opened, or over the link that led to it: the lock is then on a file nobody
            // reads any more. The list's path, as it leads now, must lead to the file locked.
            struct stat named {};
            if (::stat(list.c_str(), &named) != 0 || !SameFile(locked, named)) {
                if (waited >= kLockWait)
                    return changing();
                continue;
            }
            return kInstallOk;
        }
    }

    std::string home_;
    std::string file_;
    int fd_ = -1;
    std::int32_t code_;
};

}  // namespace

std::string JPilotFolder(const std::string& home) {
    return home == "/" ? "/.jpilot" : home + "/.jpilot";
}

bool IsJPilotHome(const std::string& home) {
    struct stat st;
    return !home.empty() && ::stat(JPilotFolder(home).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string InstallListPath(const std::string& home) {
    return JPilotFolder(home) + "/" + kInstallList;
}

std::optional<std::string> ReadJPilotUser(const std::string& home) {
    const std::optional<std::string> rc = ReadRegularFile(JPilotFolder(home) + "/" + kRcFile);
    std::optional<std::string> user;
    if (!rc)
        return user;
    for (std::string line : SplitLines(*rc)) {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        // The key after any blanks, then one blank, then the value to the line's end; a line
        // with no value sets nothing.
        const std::size_t key = line.find_first_not_of(' ');
        if (key == std::string::npos)
            continue;
        const std::size_t end = line.find(' ', key);
        if (end == std::string::npos || line.compare(key, end - key, kUserKey) != 0)
            continue;
        std::string name = line.substr(end + 1);
        // J-Pilot writes "\n" alone; a file edited on Windows ends its lines in "\r\n".
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (name.empty())
            continue;
        if (HasControlCharacter(name))
            user.reset();
        else
            user = IsUtf8(name) ? name : Windows1252ToUtf8(name);
    }
    return user;
}

std::int32_t CheckListPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return Fail(kInstallBadFile, Quoted(path) + " is not an absolute path");
    if (path.find_first_of("\r\n") != std::string::npos)
        return Fail(kInstallBadFile, Quoted(path) + " holds a line break");
    if (path.size() >= kJPilotLineBuffer - 2) {
        return Fail(kInstallBadFile, Quoted(path) + " is longer than J-Pilot reads (" +
                                         std::to_string(kJPilotLineBuffer - 3) + " bytes at most)");
    }
    return kInstallOk;
}

std::string ListedPath(const std::string& line) {
    return WithoutLineEnd(line);
}

bool LineNames(const std::string& line, const std::string& path) {
    return WithoutLineEnd(line) == path;
}

std::int32_t UpdateInstallList(const std::string& home,
                               const std::function<bool(std::vector<std::string>&)>& change) {
    if (!IsJPilotHome(home))
        return Fail(kInstallNoQueueFolder, "there is no folder " + Quoted(JPilotFolder(home)));
    std::string folder;
    {
        LockedList list(home);
        if (list.Code() != kInstallOk)
            return list.Code();
        std::string bytes;
        if (!ReadAllBytes(list.Fd(), &bytes)) {
            const int error = errno;
            return FailWithError(kInstallWriteFailed, "cannot read " + Quoted(list.File()), error);
        }
        std::vector<std::string> lines = SplitLines(bytes);
        const bool changed = change(lines);
        folder = FolderOf(list.File());
        // Our writers make their partial lists only while they hold the list: one found now
        // is what a writer that was stopped left.
        if (folder == JPilotFolder(home))
            RemoveLeftoverPartials(folder);
        if (!changed)
            return kInstallOk;
        std::string text;
        for (const std::string& line : lines) text += line;
        // Mode 0600 whatever the umask: the list names the user's files and stays theirs.
        StagedFile staged;
        if (std::int32_t code = staged.Write(text, folder, 0600); code != kInstallOk)
            return code;
        const std::string name = list.File().substr(folder == "/" ? 1 : folder.size() + 1);
        if (std::int32_t code = staged.Place(name); code != kInstallOk)
            return code;
    }
    // After the locks went: J-Pilot may take the list meanwhile, and finds it whole.
    SyncFolder(folder);
    return kInstallOk;
}

void AddListLine(std::vector<std::string>& lines, const std::string& path,
                 const std::function<bool(const std::string& listed)>& replaces) {
    bool placed = false;
    for (auto line = lines.begin(); line != lines.end();) {
        const std::string listed = WithoutLineEnd(*line);
        if (listed != path && !(replaces && replaces(listed))) {
            ++line;
        } else if (placed) {
            line = lines.erase(line);
        } else {
            *line = path + "\n";
            placed = true;
            ++line;
        }
    }
    if (placed)
        return;
    // A last line without its line break gets one, or ours would join it.
    if (!lines.empty() && lines.back().back() != '\n')
        lines.back() += '\n';
    lines.push_back(path + "\n");
}

std::optional<std::vector<std::string>> ListedPaths(const std::string& home) {
    const std::string list = InstallListPath(home);
    // Only a list that is not there names nothing: a link to nothing names what its target
    // named, once the link is mended.
    struct stat st {};
    if (::lstat(list.c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(std::vector<std::string>()) : std::nullopt;
    const std::optional<std::string> bytes = ReadRegularFile(list);
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const std::string& line : SplitLines(*bytes)) paths.push_back(WithoutLineEnd(line));
    return paths;
}

}  // namespace instaide
