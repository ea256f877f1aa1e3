/*
 * Packs the four arguments into one request and returns the current host's answer unchanged, so
 * the host decides what appears.
 */
#include "ui/file_dialog.h"

#include "ui/host.h"

namespace ui {

std::optional<std::string> ChooseFileToOpen(const std::string& title, const std::string& filterName,
                                            const std::string& pattern, const Dialog* owner) {
    return CurrentHost().ChooseFileToOpen(OpenFileRequest{title, filterName, pattern, owner});
}

}  // namespace ui
