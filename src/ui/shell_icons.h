// Images of folder-tree items. The program asks for the index of a path's small icon and of its
// "open" icon; hosts turn the indexes into the desktop's own folder and drive images.
#pragma once

#include <optional>
#include <string>

namespace ui {

enum ShellImage : int {
    kImageRoot = 0,
    kImageRootOpen = 1,
    kImageFolder = 2,
    kImageFolderOpen = 3
};

// The image index for a folder path ("/" is the root), or none when the path cannot be
// asked about.
std::optional<int> ShellIconIndex(const std::string& path, bool open);

}  // namespace ui
