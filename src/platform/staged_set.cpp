#include "platform/staged_set.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/copy_rename.h"
#include "platform/fault.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace platform {
namespace {

// An old entry that steps aside waits in the staging folder under this prefix and its name;
// the names a caller stages never begin with a dot.
const std::string kAsidePrefix = ".old-";

// The staging folders of this process's sets that exist now: they are no leftovers.
std::set<std::string>& LiveSets() {
    static std::set<std::string> live;
    return live;
}

bool NothingAt(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool IsDirectoryItself(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Renames without ever replacing `to`, in one step; where the file system cannot say so, a
// file gets a second name and loses the first.
bool RenameBeside(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Move, from) || ShouldFail(FileOp::Move, to)) {
        errno = EIO;
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// True when the staging folder at `path`, named `name`, which begins with `prefix`, belongs to
// no running set: its process has ended, or it is this process's and none of its sets has it.
bool IsStale(const std::string& path, const std::string& name, const std::string& prefix) {
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0)
        return true;
    if (pid == ::getpid())
        return !LiveSets().contains(path);
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::optional<StagedSet> StagedSet::Create(const std::string& folder, const std::string& prefix) {
    std::optional<std::string> made =
        MakeUniqueDir(JoinPath(folder, prefix + std::to_string(::getpid()) + "-"));
    if (!made)
        return std::nullopt;
    LiveSets().insert(*made);
    return StagedSet(folder, std::move(*made));
}

StagedSet::StagedSet(StagedSet&& other) noexcept
    : folder_(std::move(other.folder_)),
      staging_(std::exchange(other.staging_, {})),
      placed_(std::move(other.placed_)) {}

StagedSet::~StagedSet() {
    if (staging_.empty())
        return;
    const int reason = errno;
    RemoveTree(staging_);
    LiveSets().erase(staging_);
    errno = reason;
}

std::string StagedSet::Path(const std::string& name) const {
    return JoinPath(staging_, name);
}

bool StagedSet::Write(const std::string& name, const void* bytes, std::size_t count) {
    const std::string path = Path(name);
    // The fault seam takes it for a copy to the staged name.
    if (ShouldFail(FileOp::Copy, path)) {
        errno = EIO;
        return false;
    }
    // The staging folder is the file's partial name: it is made there under its own, once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int reason = n == 0 ? EIO : errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = reason;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    // A network file system reports a failed write at the close.
    if (::close(fd) != 0) {
        const int reason = errno;
        ::unlink(path.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool StagedSet::Place(const std::string& name, const std::string& as, Placing how) {
    const std::string from = Path(name);
    const std::string to = JoinPath(folder_, as);
    Step step{name, as, {}, false};
    if (how == Placing::Beside || NothingAt(to)) {
        if (!(how == Placing::Beside ? RenameBeside(from, to) : RenameOver(from, to)))
            return false;
    } else if (ExchangeNames(from, to)) {
        step.exchanged = true;
        step.old = from;
    } else if (!IsDirectoryItself(from)) {
        // A file replaces a file in one step; the old one is gone with it.
        if (!RenameOver(from, to))
            return false;
        step.as.clear();  // nothing to undo
    } else {
        // A folder replaces nothing but an empty folder: the old entry steps aside first.
        const std::string aside = AsidePath(staging_, as);
        if (!RenameOver(to, aside))
            return false;
        if (!RenameOver(from, to)) {
            const int reason = errno;
            RenameOver(aside, to);
            errno = reason;
            return false;
        }
        step.old = aside;
    }
    placed_.push_back(std::move(step));
    return true;
}

void StagedSet::Undo() {
    for (auto step = placed_.rbegin(); step != placed_.rend(); ++step) {
        if (step->as.empty())
            continue;
        const std::string from = Path(step->name);
        const std::string to = JoinPath(folder_, step->as);
        if (step->exchanged) {
            ExchangeNames(from, to);
        } else if (RenameOver(to, from) && !step->old.empty()) {
            RenameOver(step->old, to);
        }
    }
    placed_.clear();
}

std::string StagedSet::Replaced(const std::string& as) const {
    for (const Step& step : placed_) {
        if (step.as == as)
            return step.old;
    }
    return {};
}

std::string AsidePath(const std::string& staging, const std::string& as) {
    return JoinPath(staging, kAsidePrefix + as);
}

void RemoveStaleSets(const std::string& folder, const std::string& prefix,
                     const std::function<void(const std::string& staging)>& recover) {
    for (const DirEntry& e : ListDir(folder, prefix + "*")) {
        const std::string staging = JoinPath(folder, e.name);
        if (!e.name.starts_with(prefix) || !IsStale(staging, e.name, prefix))
            continue;
        // Killed between the two renames of an entry that stepped aside.
        for (const DirEntry& old : ListDir(staging, kAsidePrefix + "*")) {
            const std::string name = old.name.substr(kAsidePrefix.size());
            if (old.name.starts_with(kAsidePrefix) && NothingAt(JoinPath(folder, name)))
                RenameOver(JoinPath(staging, old.name), JoinPath(folder, name));
        }
        if (recover)
            recover(staging);
        RemoveTree(staging);
    }
}

}  // namespace platform
