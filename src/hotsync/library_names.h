// Where the two install libraries, the shared objects "libCondMgr.so" and "libInstAide.so", are
// found.
//
// libCondMgr.so is tried in this order, and the first that loads is used:
//   1. $SORVANE_CONDMGR, the absolute path of the file, when set (then nothing else is tried;
//      a relative path is refused, and then there is no candidate at all);
//   2. the installed layout, relative to the executable's folder (<bindir>/../lib/sorvane-loader);
//   3. <executable's folder>/../lib and the executable's folder itself;
//   4. the build tree's library folder (<build>/lib), so a program run from its build folder
//      finds the libraries built beside it;
//   5. the plain name "libCondMgr.so" along the system loader's path (LD_LIBRARY_PATH, ld.so).
// The working directory is never searched: it is whatever folder the user is browsing. A file
// found in a folder that another user could change is not loaded (see UntrustedLibraryReason).
//
// libInstAide.so is loaded from <folder>/libInstAide.so, where <folder> comes from the registry
// value "Path" or from CmGetHotSyncExecPath.
#pragma once

#include <string>
#include <vector>

namespace hotsync {

inline constexpr const char* kCondMgrLibrary = "libCondMgr.so";
inline constexpr const char* kInstAideLibrary = "libInstAide.so";

// The candidates for libCondMgr.so, in the order above.
std::vector<std::string> CondMgrCandidates();

// The folder part of the text CmGetHotSyncExecPath reports: a text holding ".exe" (exact case)
// names a file, and is cut at its last "/" (a bare file name gives ""); any other text is the
// folder itself.
std::string FolderFromExecPath(const std::string& text);

// <folder>/libInstAide.so.
std::string InstAidePath(const std::string& folder);

}  // namespace hotsync
