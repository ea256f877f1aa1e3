// A set of new files and folders that take their places in a folder together: each is written
// whole in a hidden staging folder of the set's own in that folder, and only then given its
// name there, one rename each. Until the first of those renames, a failure, a full disk or a
// kill leaves the folder as it was; a rename that replaced something can be undone, the old
// entry waiting in the staging folder until the set ends. Each replacing step is written down
// in a journal in the staging folder before it is taken, so that what a killed run left is put
// back as it was (all old) unless the set was committed (all new): RemoveStaleSets, which the
// maker of a set calls first, does that.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The start of the names of every staging folder: the process's id, "-", the host's name, "-"
// and six random characters follow it. No listing of songs or databases takes such a folder,
// or anything in it, for theirs.
inline constexpr const char* kStagingPrefix = ".sorvane-staging-";

// The start of the names of the staging folders of the process `pid` on this host: six random
// characters follow it.
std::string StagingStem(long pid);

// How a staged entry takes its name.
enum class Placing {
    Replacing,  // in place of what has the name (a link is replaced itself, never followed)
    Beside,     // never in place of anything: refused (EEXIST) when the name is taken
};

class StagedSet {
  public:
    // A staging folder in `folder` (see kStagingPrefix). Nothing when it cannot be made; errno
    // says why.
    static std::optional<StagedSet> Create(const std::string& folder);
    StagedSet(StagedSet&& other) noexcept;
    StagedSet& operator=(StagedSet&&) = delete;
    StagedSet(const StagedSet&) = delete;
    // Removes the staging folder with everything still in it: what was never placed, and the
    // old entries that placed ones replaced (links as links, never followed).
    ~StagedSet();

    // The staging folder, where a caller may also keep files of its own work while the set is
    // made (named with a leading dot: never a staged name).
    const std::string& Folder() const { return staging_; }
    // Where the entry to be placed as `name` is written: in the staging folder.
    std::string Path(const std::string& name) const;
    // Writes the file `name` of `count` bytes in the staging folder; false, with errno saying
    // why, when it cannot be written whole (nothing of it is left then).
    bool Write(const std::string& name, const void* bytes, std::size_t count);

    // Gives the staged entry `name` the name `as` in the set's folder, in one step. When it
    // replaces something, the two swap names where the file system can, so that the old entry
    // waits in the staging folder; else the old entry keeps a second name in the staging
    // folder (a file: a hard link; a folder, or where no link can be made: it steps aside
    // first) and the new one takes its place. False, with errno saying why, when it cannot;
    // nothing has changed then.
    bool Place(const std::string& name, const std::string& as, Placing how);
    // Marks the set complete: from now on a kill leaves the new entries in place.
    bool Commit();
    // Puts back what the replacing Place calls changed, the last first: the old entries return
    // to their names and the new ones to the staging folder. False when one could not be put
    // back (errno says why): the folder then holds old and new entries mixed.
    bool Undo();
    // Where the entry that the placing as `as` replaced waits now; empty when there was none.
    std::string Replaced(const std::string& as) const;

    // What a replacing step changed, as the journal keeps it: the staged entry `name`, placed as
    // `as`, is known again by its file identity.
    struct Step {
        std::string name, as;
        unsigned long long device = 0, inode = 0;
    };

  private:
    StagedSet(std::string folder, std::string staging)
        : folder_(std::move(folder)), staging_(std::move(staging)) {}
    // Appends `record` to the journal and flushes it to the disk; false when it cannot.
    bool Note(const std::string& record);

    std::string folder_;
    std::string staging_;  // empty once moved from
    int journal_ = -1;
    std::vector<Step> placed_;  // the replacing steps taken, in order
};

// Where, in the staging folder `staging`, the old entry that a placing as `as` replaced waits
// when it kept a second name or stepped aside.
std::string AsidePath(const std::string& staging, const std::string& as);

// Removes, from `folder`, the staging folders of runs that ended on this host: of a process
// that no longer exists, or of this one when no set of it has the folder now. A set that was
// not committed is first put back, its steps undone the last first; then `recover`, when given,
// sees the staging folder, to take back what the caller keeps. A name that only begins with
// kStagingPrefix is no staging folder and is left alone, and so is another host's set.
void RemoveStaleSets(const std::string& folder,
                     const std::function<void(const std::string& staging)>& recover = {});

}  // namespace platform
