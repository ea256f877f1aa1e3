/*
 * Works out where an install can go and what its queued copies are called. The targets file, the
 * environment and the folders under the data folder are merged by ListTargets into one list of
 * labelled targets, in which FindTarget looks a label up. QueuedFileName and IsQueuedCopyOf are a
 * pair: one writes the stamped name of a copy, the other recognises it, so they must change
 * together. QueuedFiles then reports which copies still wait in a target. Nothing here writes to
 * disk; the two functions that edit configuration text hand back the new text.
 */
#include "plugins/targets.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>

#include "hotsync/install_api.h"
#include "plugins/file_copy.h"
#include "plugins/instaide_paths.h"
#include "plugins/jpilot.h"
#include "plugins/last_failure.h"
#include "plugins/text_bytes.h"

namespace instaide {
namespace {

constexpr const char* kConfigFolder = "sorvane-loader";
constexpr const char* kConfigFileName = "hotsync-targets.conf";
// Lies in the data folder beside the users' queues; a user's name cannot start with ".", so this
// folder is not taken for one.
constexpr const char* kJPilotCopies = ".j-pilot";
constexpr const char* kStampInfix = ".sorvane-";
// Must match the strftime format in QueuedFileName; it sizes the buffer there and the digit check
// in IsQueuedCopyOf.
constexpr std::size_t kStampDigits = 14;  // YYYYMMDDhhmmss

// A path that cannot be resolved, such as a missing folder, stands for itself, so two spellings of
// it then count as different.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A key for a home that stays the same from run to run: FNV-1a of its resolved path.
std::string HomeKey(const std::string& home) {
    // The bytes are taken as unsigned char so that one above 127 is not sign-extended into the
    // hash. The result names the folder of copies whose full paths stand in J-Pilot's list, so a
    // changed hash would look for those copies in another folder.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : Canonical(home)) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The queue users: the folders of the data folder whose names can be users'.
bool ListQueueUsers(const std::string& data, std::vector<std::string>* users) {
    // A data folder that does not exist yet just has no users. On any other failure errno must
    // still be opendir's on return, because ListTargets reports it.
    if (DIR* dir = ::opendir(data.c_str())) {
        while (const dirent* d = ::readdir(dir)) {
            if (IsUserFolderName(d->d_name) && IsFolder(data + "/" + d->d_name))
                users->push_back(d->d_name);
        }
        ::closedir(dir);
    } else if (errno != ENOENT) {
        return false;
    }
    // readdir gives no order of its own; sorting keeps the listing the same from run to run.
    std::sort(users->begin(), users->end());
    return true;
}

// A J-Pilot home or POSE folder before it has a label. The label depends on how many others share
// the name, so all are collected first; an empty name is a home without a known user.
struct Candidate {
    TargetKind kind;
    std::string name;
    std::string folder;
};

const char* ToolName(TargetKind kind) {
    return kind == TargetKind::JPilot ? "J-Pilot" : "POSE";
}

// The stem and the extension (from the last "." that is not the first character).
std::pair<std::string, std::string> SplitExtension(const std::string& base) {
    // "notes.tar.gz" splits into "notes.tar" and ".gz", while ".prc" is all stem. Stem and
    // extension joined always give the base name back.
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {base, ""};
    return {base.substr(0, dot), base.substr(dot)};
}

}  // namespace

// The first setting that applies decides. A relative SORVANE_REGISTRY_FILE gives an empty result
// and no fallback, whereas a relative XDG_CONFIG_HOME is passed over for the home folder.
// ReadTargetsConfig takes an empty result as no configuration, since open fails on it with ENOENT.
std::string TargetsConfigFile() {
    std::string folder;
    if (const char* registry = std::getenv("SORVANE_REGISTRY_FILE"); registry && *registry) {
        if (registry[0] != '/')
            return {};
        std::string file = registry;
        folder = file.substr(0, file.rfind('/'));
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        folder = std::string(xdg) + "/" + kConfigFolder;
    } else {
        std::string home = HomeFolder();
        if (home.empty())
            return {};
        folder = home + "/.config/" + kConfigFolder;
    }
    return folder + "/" + kConfigFileName;
}

// A missing file is an empty configuration without problems. A problem with the whole file has
// line number 0 and ends the reading; a bad line is recorded under its number, counted from 1, and
// the lines after it still count.
TargetsConfig ReadTargetsConfig(const std::string& file) {
    TargetsConfig config;
    // Not blocking: a FIFO in the file's place is refused, not waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            config.problems.push_back({0, "", std::strerror(errno)});
        return config;
    }
    struct stat st;
    std::string text;
    // Checked on the open descriptor, so the file examined is the one that is read, even if the
    // path is replaced meanwhile.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool small = regular && static_cast<std::uint64_t>(st.st_size) <= kMaxTargetsConfigBytes;
    const bool read = small && ReadAllBytes(fd, &text);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (!regular) {
        config.problems.push_back({0, "", "it is not a regular file"});
    } else if (!small || text.size() > kMaxTargetsConfigBytes) {  // or it grew as it was read
        config.problems.push_back({0, "", "it is larger than 1 MB"});
    } else if (!read) {
        config.problems.push_back({0, "", std::strerror(error)});
    }
    if (!config.problems.empty())
        return config;
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a "#" in the first column makes a comment; an indented one goes on to the checks
        // below and is reported.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;
        // The first "=" splits the line, so "jpilot-home=/a=b" names the folder "/a=b". Blanks are
        // not trimmed: "jpilot-home =/a" has an unknown key.
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        const char* why = nullptr;
        if (equals == std::string::npos)
            why = "it is not KEY=FOLDER";
        else if (key != kJPilotHomeKey && key != kPoseAutoloadKey)
            why = "its key is neither jpilot-home nor pose-autoload";
        else if (HasControlCharacter(value))
            why = kControlInFolderReason;
        else if (value.empty() || value[0] != '/')
            why = "the folder is not an absolute path";
        if (why) {
            config.problems.push_back({number, line, why});
        } else if (key == kJPilotHomeKey) {
            config.jpilotHomes.push_back(value);
        } else {
            config.poseFolders.push_back(value);
        }
    }
    return config;
}

// Text that already holds the line comes back unchanged, so a caller can add twice without a
// duplicate. Otherwise the old text is kept as it is, with a line break added if its last line
// lacks one: "a=/x" becomes "a=/x", then the new line, each ended.
std::string AddConfigLine(const std::string& text, const std::string& key,
                          const std::string& value) {
    const std::string line = key + "=" + value;
    std::istringstream in(text);
    for (std::string existing; std::getline(in, existing);) {
        if (!existing.empty() && existing.back() == '\r')
            existing.pop_back();
        if (existing == line)
            return text;
    }
    std::string out = text;
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out + line + "\n";
}

// Takes out every line equal to the given one, along with its line ending. The comparison ignores
// the ending, but the lines kept are copied with theirs, so comments and CRLF endings survive.
std::string RemoveConfigLine(const std::string& text, const std::string& key,
                             const std::string& value) {
    const std::string line = key + "=" + value;
    std::string out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string current = text.substr(begin, end - begin);
        std::string bare = current;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
        if (bare != line)
            out += current;
        begin = end;
    }
    return out;
}

// The order is JPILOT_HOME, the home folder, then the configured homes. `refused` may be null when
// the caller does not want the homes left out for a control character.
std::vector<std::string> JPilotHomes(const TargetsConfig& config,
                                     std::vector<std::string>* refused) {
    std::vector<std::string> wanted;
    if (const char* env = std::getenv("JPILOT_HOME"); env && env[0] == '/')
        wanted.push_back(env);
    if (std::string home = HomeFolder(); !home.empty())
        wanted.push_back(home);
    wanted.insert(wanted.end(), config.jpilotHomes.begin(), config.jpilotHomes.end());
    std::vector<std::string> homes, seen;
    for (const std::string& home : wanted) {
        if (HasControlCharacter(home)) {
            if (refused)
                refused->push_back(home);
            continue;
        }
        std::string canonical = Canonical(home);
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
            continue;
        seen.push_back(canonical);
        // Duplicates are found by resolved path, but the first spelling is what is kept. HomeKey
        // resolves the path itself, so either spelling leads to the same copies folder.
        homes.push_back(home);
    }
    return homes;
}

// J-Pilot homes come first, then POSE folders, then queues. Targets found before a failure stay in
// the list, and FindTarget and MakeQueueUser rely on that.
std::int32_t ListTargets(std::vector<Target>* targets) {
    const std::string data = DataFolder();
    const TargetsConfig config = ReadTargetsConfig(TargetsConfigFile());
    std::vector<Candidate> candidates;
    for (const std::string& home : JPilotHomes(config)) {
        // A home that names no user (one that never synced, or synced only by jpilot-sync or
        // the SQLite build) still takes files: its list needs no name.
        if (IsJPilotHome(home))
            candidates.push_back({TargetKind::JPilot, ReadJPilotUser(home).value_or(""), home});
    }
    for (const std::string& folder : config.poseFolders) {
        if (IsFolder(folder))
            candidates.push_back({TargetKind::Pose, "Autoload", folder});
    }
    std::map<std::pair<TargetKind, std::string>, int> uses;
    // Counted per tool: one J-Pilot user Ann is "Ann (J-Pilot)", but two homes naming Ann become
    // "Ann (J-Pilot /home/a)" and "Ann (J-Pilot /home/b)".
    for (const Candidate& c : candidates) ++uses[{c.kind, c.name}];
    for (const Candidate& c : candidates) {
        std::string tool = ToolName(c.kind);
        std::string label;
        if (c.name.empty())
            label = tool + " (" + c.folder + ")";
        else if (uses[{c.kind, c.name}] > 1)
            label = c.name + " (" + tool + " " + c.folder + ")";
        else
            label = c.name + " (" + tool + ")";
        Target target{c.kind, label, c.name, c.folder, c.folder};
        if (c.kind == TargetKind::JPilot) {
            if (data.empty())
                continue;  // there is nowhere to keep the copies J-Pilot reads
            // J-Pilot reads a listed file in place at the HotSync, so its copies need a lasting
            // folder, one for each home.
            target.copies = data + "/" + kJPilotCopies + "/" + HomeKey(c.folder);
        }
        targets->push_back(std::move(target));
    }
    // Without a data folder the J-Pilot homes were skipped above, so only POSE folders can make
    // this a success.
    if (data.empty())
        return targets->empty() ? Fail(kInstallNoData, kNoDataFolderReason) : kInstallOk;
    std::vector<std::string> users;
    if (!ListQueueUsers(data, &users)) {
        const int error = errno;
        return FailWithError(kInstallNoQueueFolder, "cannot read " + Quoted(data), error);
    }
    // With nothing to offer, the login name stands in as the first user. Its folder is not made
    // here; InstallIntoQueue makes it.
    if (users.empty() && targets->empty()) {
        std::string login = LoginName();
        if (login.empty()) {
            return Fail(kInstallNoData,
                        "there is no Palm user yet, and the login name cannot be one: make one "
                        "with sorvane-tool users --add NAME");
        }
        users.push_back(login);
    }
    // Fixed before queues are appended, so a user is compared only with J-Pilot and POSE labels.
    // One that equals such a label is left out, as FindTarget could not tell the two apart.
    const std::size_t others = targets->size();
    for (const std::string& user : users) {
        bool taken = std::any_of(targets->begin(), targets->begin() + others,
                                 [&](const Target& t) { return t.label == user; });
        if (!taken) {
            std::string queue = QueueFolder(data, user);
            targets->push_back({TargetKind::Queue, user, user, queue, queue});
        }
    }
    return kInstallOk;
}

// `code` is set only when nothing is returned. A valid user name without a folder still yields a
// queue target.
std::optional<Target> FindTarget(const std::string& name, std::int32_t* code) {
    std::vector<Target> targets;
    // What could be listed is enough to find a target, and a user's queue is found without
    // the listing: its failure is no failure of this call.
    if (ListTargets(&targets) != kInstallOk)
        ClearFailure();
    for (const Target& target : targets) {
        if (target.label == name)
            return target;
    }
    if (!IsUserFolderName(name.c_str())) {
        *code = Fail(kInstallBadUser, "no Palm user " + Quoted(name) + ", and " + Quoted(name) +
                                          " cannot be the name of a queue folder");
        return std::nullopt;
    }
    std::string data = DataFolder();
    if (data.empty()) {
        *code = Fail(kInstallNoData, kNoDataFolderReason);
        return std::nullopt;
    }
    std::string queue = QueueFolder(data, name);
    return Target{TargetKind::Queue, name, name, queue, queue};
}

// "Memo.prc" at time 0 becomes "Memo.sorvane-19700101000000.prc". UTC keeps a clock change from
// repeating an hour of stamps. InstallIntoJPilot checks path lengths with time 0, so the stamp's
// length must not vary with the time.
std::string QueuedFileName(const std::string& base, std::time_t when) {
    auto [stem, extension] = SplitExtension(base);
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char stamp[kStampDigits + 1];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &utc);
    return stem + kStampInfix + stamp + extension;
}

bool IsQueuedCopyOf(const std::string& name, const std::string& base) {
    if (name == base)
        return true;
    auto [stem, extension] = SplitExtension(base);
    const std::string prefix = stem + kStampInfix;
    // For "Memo.prc" the length must be 13 + 14 + 4 = 31. Checking it first keeps the offsets
    // below within the name and leaves exactly the stamp between prefix and extension.
    if (name.size() != prefix.size() + kStampDigits + extension.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.begin() + static_cast<std::ptrdiff_t>(prefix.size() + kStampDigits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// POSE folders report nothing, being no queue. For J-Pilot a file counts only if it is both in the
// copies folder and named in the list, so a copy whose line is gone is not reported.
std::vector<std::string> QueuedFiles(const Target& target) {
    std::vector<std::string> files;
    if (target.kind == TargetKind::Pose)
        return files;
    // A list that cannot be read names nothing to send.
    const std::vector<std::string> listed =
        target.kind == TargetKind::JPilot
            ? ListedPaths(target.folder).value_or(std::vector<std::string>())
            : std::vector<std::string>();
    for (const std::string& name : VisibleFilesIn(target.copies)) {
        // Joined just as InstallIntoJPilot joins the path for its line, since the match with the
        // list is by exact text.
        std::string path = target.copies + "/" + name;
        if (target.kind == TargetKind::Queue ||
            std::find(listed.begin(), listed.end(), path) != listed.end()) {
            files.push_back(path);
        }
    }
    return files;
}

}  // namespace instaide
