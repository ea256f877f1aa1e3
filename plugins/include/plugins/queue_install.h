// Putting files into a target's queue and taking them out again (targets.h says where each
// kind keeps them).
//
// A set of files (a Book's two databases) goes in as one: every copy is written whole under a
// partial name first, and only when all are whole do they take their names, new names of their
// own beside the copies queued before (targets.h); those go only once the new set is all in,
// and for J-Pilot once the list's one rename names the new set in their place. So a failure
// anywhere leaves the copies queued before as they were, the old Book whole, never a new
// database beside an old one. The queue of a J-Pilot home and of a queue user is changed under
// our own lock on it (folder_lock.h), and each change starts by removing what an install cut
// short left there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/targets.h"

namespace instaide {

// Queues the files (full paths of regular files with distinct base names) for the target,
// replacing the copies of the same base names queued before. kInstallOk, or the code of the
// first failure (recorded), with the queue as it was.
std::int32_t InstallSet(const Target& target, const std::vector<std::string>& paths);

// Takes the file of base name `base` out of the target's queue; kInstallOk when it is out.
std::int32_t Unqueue(const Target& target, const std::string& base);
// Takes paths QueuedFiles gave out of the target's queue (a J-Pilot list's lines in one
// change). kInstallOk when they are out, else the code of the failure, recorded.
std::int32_t UnqueueCopies(const Target& target, const std::vector<std::string>& copies);

// Makes the queue folder of a new queue user `name`, the handheld's HotSync name (which
// palm-sync wants the folder to carry). kInstallOk (also when it is there already),
// kInstallBadUser (not a plain folder name, or too long for the user list), kInstallNoData or
// kInstallNoQueueFolder, with the failure recorded.
std::int32_t MakeQueueUser(const std::string& name);

}  // namespace instaide
