/*
 * Picks the folder tree's image index for a path, depending on whether it is the root, another
 * directory or neither.
 */
#include "ui/shell_icons.h"

#include "platform/fs.h"

namespace ui {

std::optional<int> ShellIconIndex(const std::string& path, bool open) {
    // Trailing slashes are dropped, so "/usr/" is tested as "/usr" and "//" counts as the root.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/")
        return open ? kImageRootOpen : kImageRoot;
    if (!platform::IsDirectory(p))
        return std::nullopt;
    return open ? kImageFolderOpen : kImageFolder;
}

}  // namespace ui
