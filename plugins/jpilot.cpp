#include "jpilot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "file_copy.h"
#include "hotsync/install_api.h"
#include "text_bytes.h"

namespace instaide {
namespace {

constexpr const char* kRcFile = "jpilot.rc";
constexpr const char* kInstallList = "jpilot.install";
constexpr const char* kUserKey = "user ";
// J-Pilot gives up on a list it cannot lock at once, so it never holds the lock for long: a
// short wait covers its own rewrite.
constexpr auto kLockWait = std::chrono::milliseconds(500);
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

bool LineNames(const std::string& line, const std::string& path) {
    return line == path + "\n" || line == path;
}

bool LockWithinWait(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            return true;
        if ((errno != EACCES && errno != EAGAIN && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
}

// Holds the lock on the list for as long as the object lives; the descriptor closes with it.
class LockedList {
  public:
    explicit LockedList(const std::string& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && !LockWithinWait(fd_)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedList() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// Rewrites the list with `change` applied to its lines; `change` returns false when the list
// needs no rewrite.
template <typename Change>
std::int32_t UpdateList(const std::string& home, Change change) {
    const std::string folder = JPilotFolder(home);
    if (!IsJPilotHome(home))
        return kInstallNoQueueFolder;
    const std::string file = folder + "/" + kInstallList;
    LockedList list(file);
    if (list.Fd() < 0)
        return kInstallWriteFailed;
    std::string bytes;
    if (!ReadAllBytes(list.Fd(), &bytes))
        return kInstallWriteFailed;
    std::vector<std::string> lines = SplitLines(bytes);
    if (!change(lines))
        return kInstallOk;
    std::string text;
    for (const std::string& line : lines) text += line;
    // Mode 0600 whatever the umask: the list names the user's files and stays theirs alone.
    return ReplaceFile(folder, kInstallList, text, 0600) ? kInstallOk : kInstallWriteFailed;
}

}  // namespace

std::string JPilotFolder(const std::string& home) {
    return home == "/" ? "/.jpilot" : home + "/.jpilot";
}

bool IsJPilotHome(const std::string& home) {
    struct stat st;
    return !home.empty() && ::stat(JPilotFolder(home).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> ReadJPilotUser(const std::string& home) {
    std::ifstream in(JPilotFolder(home) + "/" + kRcFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kUserKey, 0) != 0)
            continue;
        std::string name = line.substr(std::char_traits<char>::length(kUserKey));
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (name.empty() || HasControlCharacter(name))
            return std::nullopt;
        return IsUtf8(name) ? name : Windows1252ToUtf8(name);
    }
    return std::nullopt;
}

std::int32_t AddToInstallList(const std::string& home, const std::string& path) {
    if (path.empty() || path[0] != '/' || path.size() >= kJPilotLineBuffer - 2 ||
        path.find_first_of("\r\n") != std::string::npos) {
        return kInstallBadFile;
    }
    return UpdateList(home, [&](std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (LineNames(line, path))
                return false;
        }
        // A last line without its line break gets one, or ours would join it.
        if (!lines.empty() && lines.back().back() != '\n')
            lines.back() += '\n';
        lines.push_back(path + "\n");
        return true;
    });
}

std::int32_t RemoveFromInstallList(const std::string& home, const std::string& path) {
    return UpdateList(home, [&](std::vector<std::string>& lines) {
        std::size_t before = lines.size();
        std::erase_if(lines, [&](const std::string& line) { return LineNames(line, path); });
        return lines.size() != before;
    });
}

bool IsInInstallList(const std::string& home, const std::string& path) {
    std::ifstream in(JPilotFolder(home) + "/" + kInstallList, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line == path)
            return true;
    }
    return false;
}

}  // namespace instaide
