// The names in a folder that equal a name ignoring letter case, for FindFile.
//
// Finding a name ignoring case means reading the whole folder, and adding a batch of songs
// does that twice per song in a Book that grows to 400 of them. So the names of the folder
// last read are kept, for as long as the kernel reports every change to it (inotify, on a file
// system of this machine, with the path still naming that folder); a look-up then reads no
// folder. Anything the reports cannot vouch for (a lost report, the folder moved, replaced or
// its permissions changed, a network file system) means the folder is read again.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The names of `folder` equal to `name` ignoring case (in the order first seen), or nothing
// when the folder cannot be read.
std::optional<std::vector<std::string>> NamesIgnoringCase(const std::string& folder,
                                                          const std::string& name);

}  // namespace platform
