#include "platform/folder_names.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <unordered_map>

#include "platform/text.h"

namespace platform {
namespace {

// File systems whose every change goes through this machine's kernel, so that inotify reports
// it. A network file system can change under us unreported, and is read every time.
bool ReportsEveryChange(std::uint32_t type) {
    switch (type) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0x4D44:      // FAT (a memory stick)
        case 0x2011BAB0:  // exFAT
        case 0xF2F52010:  // f2fs
            return true;
        default:
            return false;
    }
}

// A folder of more names than this is not kept: it is no Book, and would cost memory.
constexpr std::size_t kMaxKeptNames = 20000;

constexpr std::size_t kLongestReport = sizeof(struct inotify_event) + NAME_MAX + 1;

constexpr std::uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class KeptFolder {
  public:
    ~KeptFolder() {
        if (inotify_ >= 0)
            ::close(inotify_);
    }

    std::optional<std::vector<std::string>> Find(const std::string& folder,
                                                 const std::string& name) {
        struct stat st;
        if (kept_ && ::stat(folder.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
            Apply();
            if (kept_)
                return Kept(name);
        }
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            Forget();
            return std::nullopt;
        }
        std::vector<std::string> matches;
        if (Watch(dir)) {
            while (const dirent* d = ::readdir(dir)) Add(d->d_name);
            matches = Kept(name);
            if (count_ > kMaxKeptNames)
                Forget();
        } else {
            while (const dirent* d = ::readdir(dir)) {
                if (EqualsIgnoreCase(d->d_name, name))
                    matches.emplace_back(d->d_name);
            }
        }
        ::closedir(dir);
        return matches;
    }

  private:
    // Starts keeping the names of the open folder `dir`, which has not been read yet: from here
    // on every change to it is reported. False when it cannot be kept.
    bool Watch(DIR* dir) {
        Forget();
        int fd = ::dirfd(dir);
        struct statfs fs;
        struct stat st;
        if (::fstatfs(fd, &fs) != 0 || !ReportsEveryChange(static_cast<std::uint32_t>(fs.f_type)) ||
            ::fstat(fd, &st) != 0 || !Reports())
            return false;
        // The watch goes on the folder that is open, whatever its path names by now.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        watch_ = ::inotify_add_watch(inotify_, self.c_str(), kWatchedChanges);
        if (watch_ < 0)
            return false;
        kept_ = true;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        return true;
    }

    // The report queue, made once; false when the system gives none.
    bool Reports() {
        if (inotify_ < 0 && !noInotify_) {
            inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            noInotify_ = inotify_ < 0;
        }
        return inotify_ >= 0;
    }

    void Forget() {
        if (watch_ >= 0)
            ::inotify_rm_watch(inotify_, watch_);
        watch_ = -1;
        kept_ = false;
        byKey_.clear();
        count_ = 0;
        // What is still queued is about a watch that is gone.
        Drain(false);
    }

    // Brings the names up to date with the changes reported since.
    void Apply() { Drain(true); }

    void Drain(bool apply) {
        if (inotify_ < 0)
            return;
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (;;) {
            ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(p);
                p += sizeof(struct inotify_event) + e->len;
                if (apply && kept_)
                    Apply(*e);
            }
            // Room for more than the longest report was left: the queue was empty. (A report
            // queued since is as if it came just after this look-up.)
            if (static_cast<std::size_t>(n) < sizeof buffer - kLongestReport)
                return;
        }
    }

    void Apply(const struct inotify_event& e) {
        if (e.mask & IN_Q_OVERFLOW) {
            Drop();
            return;
        }
        if (e.wd != watch_)
            return;
        // The folder itself: gone, moved, unmounted, or its permissions changed.
        if ((e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) || e.len == 0) {
            Drop();
            return;
        }
        if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
            Add(e.name);
        } else if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
            Remove(e.name);
        }
    }

    // Stops trusting the names kept; the next look-up reads the folder again.
    void Drop() {
        kept_ = false;
        byKey_.clear();
        count_ = 0;
    }

    void Add(const std::string& name) {
        std::vector<std::string>& same = byKey_[ToUpper(name)];
        for (const std::string& n : same) {
            if (n == name)
                return;
        }
        same.push_back(name);
        ++count_;
    }

    void Remove(const std::string& name) {
        auto it = byKey_.find(ToUpper(name));
        if (it == byKey_.end())
            return;
        std::vector<std::string>& same = it->second;
        for (auto n = same.begin(); n != same.end(); ++n) {
            if (*n == name) {
                same.erase(n);
                --count_;
                break;
            }
        }
        if (same.empty())
            byKey_.erase(it);
    }

    // Names equal ignoring case have the same upper-case form; the form is the index, and the
    // comparison decides.
    std::vector<std::string> Kept(const std::string& name) const {
        std::vector<std::string> matches;
        auto it = byKey_.find(ToUpper(name));
        if (it != byKey_.end()) {
            for (const std::string& n : it->second) {
                if (EqualsIgnoreCase(n, name))
                    matches.push_back(n);
            }
        }
        return matches;
    }

    int inotify_ = -1;
    bool noInotify_ = false;
    int watch_ = -1;
    bool kept_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::unordered_map<std::string, std::vector<std::string>> byKey_;
    std::size_t count_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> NamesIgnoringCase(const std::string& folder,
                                                          const std::string& name) {
    // The program has one thread, so the one kept folder needs no lock.
    static KeptFolder kept;
    return kept.Find(folder, name);
}

}  // namespace platform
