// Copies and renames that never overwrite, and the two renames that replace or swap in one
// step.
#pragma once

#include <string>

namespace platform {

// Copies `from` to `to` unless something named `to` exists. The copy is a NewFile beside `to`
// that takes the name `to` only when complete, so `to` is never seen half-written.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);
// Gives `to` the bytes of `from`, a finished file the caller no longer needs (a temporary
// file), unless something named `to` exists: by a rename when both are on one file system,
// else by CopyFileNoOverwrite. `from` may be gone afterwards; `to` is never seen half-written.
// The fault seam takes it for a copy.
bool PlaceFileNoOverwrite(const std::string& from, const std::string& to);
// Renames `from` to `to`; fails when `to` exists.
bool MoveFileNoOverwrite(const std::string& from, const std::string& to);
// Gives `from` the name `to` in one step, never replacing anything: false, with errno EEXIST,
// when `to` exists. Where the file system cannot rename so, a file takes the second name `to`
// (a link, which is refused as well) and loses the first; a folder is looked for, then renamed.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Gives `from` the name `to` in one step, replacing what `to` was (a file; a folder only when
// `from` is one and `to` is empty). Both lie on one file system.
bool RenameOver(const std::string& from, const std::string& to);
// Swaps the names of two entries of one file system in one step. False when the file system
// cannot, or either is missing; nothing has changed then.
bool ExchangeNames(const std::string& a, const std::string& b);

}  // namespace platform
