#include "platform/staged_set.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/copy_rename.h"
#include "platform/fault.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/read_file.h"

namespace platform {
namespace {

// An old entry that keeps a second name, or steps aside, waits in the staging folder under this
// prefix and its name; the names a caller stages never begin with a dot.
const std::string kAsidePrefix = ".old-";
// The journal of the replacing steps: a record "P", name, as, device, inode for each step,
// written before the step is taken, and "D" once the set is committed; fields end in a NUL
// (names may hold any other byte). A record cut short by a kill is no record.
const std::string kJournalName = ".journal";
const std::string kDoneMark = std::string("D") + '\0';
constexpr std::size_t kRandomLength = 6;  // mkdtemp's part of the name
constexpr std::size_t kJournalLimit = 1 << 24;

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

bool IsIdentity(const std::string& path, const StagedSet::Step& step) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == step.device && st.st_ino == step.inode;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

// This host's name as a part of a folder name (another host's sets on a shared folder are told
// apart by it).
std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "host";
    std::string host = name;
    std::replace_if(
        host.begin(), host.end(), [](char c) { return !IsNameChar(c); }, '_');
    return host;
}

// True when `name` is a staging folder's (kStagingPrefix, digits, "-", a host name, "-", six
// letters or digits) of a set that is not running: its process has ended on this host, or it
// is this process's and none of its sets has it. Anything else is left alone.
bool IsStale(const std::string& path, const std::string& name) {
    const std::string prefix = kStagingPrefix;
    if (!name.starts_with(prefix) || name.size() < prefix.size() + kRandomLength + 4)
        return false;
    const std::string rest = name.substr(prefix.size());
    const std::size_t pidEnd = rest.find('-');
    const std::size_t hostEnd = rest.size() - kRandomLength - 1;
    if (pidEnd == 0 || pidEnd == std::string::npos || pidEnd >= hostEnd || rest[hostEnd] != '-')
        return false;
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const std::string pidText = rest.substr(0, pidEnd);
    const std::string host = rest.substr(pidEnd + 1, hostEnd - pidEnd - 1);
    if (!std::all_of(pidText.begin(), pidText.end(), isDigit) || pidText.size() > 9 ||
        !std::all_of(host.begin(), host.end(), IsNameChar) ||
        !std::all_of(rest.begin() + static_cast<long>(hostEnd) + 1, rest.end(), isAlnum)) {
        return false;
    }
    if (host != HostName())
        return false;
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return !LiveSets().contains(path);
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Puts back one replacing step of the set in `staging` whose folder is `folder`, from whatever
// moment of it: when the new entry has the name, it returns to the staging folder and the old
// one (swapped into its staged name, or waiting aside) gets the name back; when an old entry
// stepped aside and nothing took the name, it gets it back. True when the step is undone.
bool PutBack(const std::string& folder, const std::string& staging, const StagedSet::Step& step) {
    const std::string staged = JoinPath(staging, step.name);
    const std::string placed = JoinPath(folder, step.as);
    const std::string aside = AsidePath(staging, step.as);
    if (IsIdentity(placed, step)) {
        if (!NothingAt(staged))  // the names were swapped: the old entry has the staged name
            return ExchangeNames(staged, placed);
        if (!RenameOver(placed, staged))
            return false;
    }
    if (NothingAt(placed) && !NothingAt(aside))
        return RenameOver(aside, placed);
    return true;
}

// The steps of the journal in `staging`, and whether the set was committed.
std::vector<StagedSet::Step> ReadJournal(const std::string& staging, bool& committed) {
    std::vector<StagedSet::Step> steps;
    committed = false;
    const FileBytes journal = ReadFileBytes(JoinPath(staging, kJournalName), kJournalLimit);
    std::vector<std::string> fields;
    std::string field;
    for (const unsigned char byte : journal.bytes) {
        if (byte != 0) {
            field += static_cast<char>(byte);
            continue;
        }
        fields.push_back(std::move(field));
        field.clear();
        if (fields[0] == "D") {
            committed = true;
            fields.clear();
        } else if (fields[0] == "P" && fields.size() == 5) {
            steps.push_back({fields[1], fields[2], std::strtoull(fields[3].c_str(), nullptr, 10),
                             std::strtoull(fields[4].c_str(), nullptr, 10)});
            fields.clear();
        } else if (fields[0] != "P") {
            break;  // not a journal of ours
        }
    }
    return steps;
}

}  // namespace

std::string StagingStem(long pid) {
    return kStagingPrefix + std::to_string(pid) + "-" + HostName() + "-";
}

std::optional<StagedSet> StagedSet::Create(const std::string& folder) {
    std::optional<std::string> made = MakeUniqueDir(JoinPath(folder, StagingStem(::getpid())));
    if (!made)
        return std::nullopt;
    LiveSets().insert(*made);
    return StagedSet(folder, std::move(*made));
}

StagedSet::StagedSet(StagedSet&& other) noexcept
    : folder_(std::move(other.folder_)),
      staging_(std::exchange(other.staging_, {})),
      journal_(std::exchange(other.journal_, -1)),
      placed_(std::move(other.placed_)) {}

StagedSet::~StagedSet() {
    if (staging_.empty())
        return;
    const int reason = errno;
    if (journal_ >= 0)
        ::close(journal_);
    RemoveTree(staging_);
    LiveSets().erase(staging_);
    errno = reason;
}

std::string StagedSet::Path(const std::string& name) const {
    return JoinPath(staging_, name);
}

bool StagedSet::Write(const std::string& name, const void* bytes, std::size_t count) {
    return WriteFileNoOverwrite(Path(name), bytes, count);
}

bool StagedSet::Note(const std::string& record) {
    if (journal_ < 0) {
        journal_ = ::open(Path(kJournalName).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
        if (journal_ < 0)
            return false;
        // The journal's name outlives a crash of the machine too.
        if (const int dir = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    ssize_t n;
    while ((n = ::write(journal_, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(record.size())) {
        if (n >= 0)
            errno = ENOSPC;
        return false;
    }
    return ::fsync(journal_) == 0;
}

bool StagedSet::Place(const std::string& name, const std::string& as, Placing how) {
    const std::string from = Path(name);
    const std::string to = JoinPath(folder_, as);
    if (how == Placing::Beside)
        return RenameNoReplace(from, to);

    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    Step step{name, as, st.st_dev, st.st_ino};
    const char end = '\0';
    if (!Note("P" + std::string(1, end) + name + end + as + end + std::to_string(step.device) +
              end + std::to_string(step.inode) + end)) {
        return false;
    }
    // Where nothing has the name, the entry takes it without replacing anything that came
    // meanwhile; else the two swap names.
    const bool tookFreeName = RenameNoReplace(from, to);
    if (!tookFreeName && errno != EEXIST)
        return false;
    if (!tookFreeName && !ExchangeNames(from, to)) {
        // The old entry keeps a second name in the staging folder while the new one takes its
        // place in one step; an old folder (or a file where no link can be made) steps aside
        // first.
        const std::string aside = AsidePath(staging_, as);
        const bool linked = !IsDirectoryItself(to) && ::link(to.c_str(), aside.c_str()) == 0;
        if (!linked && !RenameOver(to, aside))
            return false;
        if (!RenameOver(from, to)) {
            const int reason = errno;
            if (linked)
                ::unlink(aside.c_str());
            else
                RenameOver(aside, to);
            errno = reason;
            return false;
        }
    }
    placed_.push_back(std::move(step));
    return true;
}

bool StagedSet::Commit() {
    return placed_.empty() || Note(kDoneMark);
}

bool StagedSet::Undo() {
    bool whole = true;
    int reason = 0;
    for (auto step = placed_.rbegin(); step != placed_.rend(); ++step) {
        if (!PutBack(folder_, staging_, *step) && whole) {
            whole = false;
            reason = errno;
        }
    }
    placed_.clear();
    errno = reason;
    return whole;
}

std::string StagedSet::Replaced(const std::string& as) const {
    for (const Step& step : placed_) {
        if (step.as != as)
            continue;
        if (!NothingAt(Path(step.name)))
            return Path(step.name);
        const std::string aside = AsidePath(staging_, as);
        return NothingAt(aside) ? std::string() : aside;
    }
    return {};
}

std::string AsidePath(const std::string& staging, const std::string& as) {
    return JoinPath(staging, kAsidePrefix + as);
}

void RemoveStaleSets(const std::string& folder,
                     const std::function<void(const std::string& staging)>& recover) {
    for (const DirEntry& e : ListDir(folder, std::string(kStagingPrefix) + "*")) {
        const std::string staging = JoinPath(folder, e.name);
        if (!IsDirectoryItself(staging) || !IsStale(staging, e.name))
            continue;
        bool committed = false;
        const std::vector<StagedSet::Step> steps = ReadJournal(staging, committed);
        if (!committed) {
            for (auto step = steps.rbegin(); step != steps.rend(); ++step)
                PutBack(folder, staging, *step);
        }
        if (recover)
            recover(staging);
        RemoveTree(staging);
    }
}

}  // namespace platform
