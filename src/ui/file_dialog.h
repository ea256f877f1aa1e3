// The dialog in which the user picks one existing file to open. The current host shows it (a
// real file dialog in the window; the command-line tool has none and picks nothing).
#pragma once

#include <optional>
#include <string>

namespace ui {

class Dialog;

struct OpenFileRequest {
    std::string title;
    std::string filterName;  // "Palm databases"
    std::string pattern;     // "*.pdb", letter case ignored
    const Dialog* owner = nullptr;
};

// The full path of the file picked, or nothing when the user cancelled.
std::optional<std::string> ChooseFileToOpen(const std::string& title, const std::string& filterName,
                                            const std::string& pattern,
                                            const Dialog* owner = nullptr);

}  // namespace ui
