// A set of new files and folders that take their places in a folder together: each is written
// whole in a hidden staging folder of the set's own in that folder, and only then given its
// name there, one rename each. Until the first of those renames, a failure, a full disk or a
// kill leaves the folder as it was; a rename that replaced something can be undone, the old
// entry waiting in the staging folder until the set ends. What a killed run left is removed
// by RemoveStaleSets, which the maker of a set calls first.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a staged entry takes its name.
enum class Placing {
    Replacing,  // in place of what has the name (a link is replaced itself, never followed)
    Beside,     // never in place of anything: refused (EEXIST) when the name is taken
};

class StagedSet {
  public:
    // A staging folder in `folder`, named `prefix`, this process's id, "-" and six random
    // characters. Nothing when it cannot be made; errno says why.
    static std::optional<StagedSet> Create(const std::string& folder, const std::string& prefix);
    StagedSet(StagedSet&& other) noexcept;
    StagedSet& operator=(StagedSet&&) = delete;
    StagedSet(const StagedSet&) = delete;
    // Removes the staging folder with everything still in it: what was never placed, and the
    // old entries that placed ones replaced (links as links, never followed).
    ~StagedSet();

    // Where the entry to be placed as `name` is written: in the staging folder.
    std::string Path(const std::string& name) const;
    // Writes the file `name` of `count` bytes in the staging folder; false, with errno saying
    // why, when it cannot be written whole (nothing of it is left then).
    bool Write(const std::string& name, const void* bytes, std::size_t count);

    // Gives the staged entry `name` the name `as` in the set's folder, in one step. When it
    // replaces something, the two swap names where the file system can, so that the old entry
    // waits in the staging folder; else a file replaces a file by one rename, and a folder
    // takes the place of anything else once the old entry has stepped aside into the staging
    // folder. False, with errno saying why, when it cannot; nothing has changed then.
    bool Place(const std::string& name, const std::string& as, Placing how);
    // Puts back what the Place calls changed, the last first: the old entries return to their
    // names and the new ones to the staging folder (where the file system swapped names or an
    // old entry stepped aside; a file replaced by a plain rename is gone).
    void Undo();
    // Where the entry that the placing as `as` replaced waits now; empty when there was none or
    // it is gone.
    std::string Replaced(const std::string& as) const;

  private:
    StagedSet(std::string folder, std::string staging)
        : folder_(std::move(folder)), staging_(std::move(staging)) {}

    struct Step {
        std::string name, as, old;  // old: where the replaced entry waits, if it does
        bool exchanged = false;
    };
    std::string folder_;
    std::string staging_;  // empty once moved from
    std::vector<Step> placed_;
};

// Removes, from `folder`, the staging folders named `prefix` of runs that ended: of a process
// that no longer exists, or of this one when no set of it has the folder now. An old entry that
// stepped aside and was never replaced (a kill between the two renames) first gets its name back;
// then `recover`, when given, sees the staging folder, to take back what the caller keeps.
// Where, in the staging folder `staging`, the old entry that a placing as `as` replaced waits
// when it stepped aside (a folder, on a file system that cannot swap names).
std::string AsidePath(const std::string& staging, const std::string& as);

void RemoveStaleSets(const std::string& folder, const std::string& prefix,
                     const std::function<void(const std::string& staging)>& recover = {});

}  // namespace platform
