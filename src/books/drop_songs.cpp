// Files dropped on the song list from a file manager: added to the current Book as "Add -->"
// adds the files selected in the available list, with the same 400-song check, conversion and
// Duplicate Filename dialog. Each file is added from its own folder, which is made the working
// directory for that file; the folder shown in the tree is the working directory again after.
#include <algorithm>
#include <string>
#include <vector>

#include "books/add_songs.h"
#include "books/add_summary.h"
#include "books/book_window.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/progress.h"
#include "workspace/globals.h"

namespace books {

namespace {

bool IsSongSource(const std::string& name) {
    return platform::EndsWithIgnoreCase(name, g_strMidExt) ||
           platform::EndsWithIgnoreCase(name, g_strSyxExt);
}

struct DroppedFile {
    std::string folder;  // "" when the path named none: a relative path
    std::string name;
};

// Said of a file whose path is relative: the working directory is the tree's folder, not the
// one the path was relative to (the folder the program was started in, which could not be read).
constexpr const char* kStartFolder = "the folder the program was started in";

// The files a drop brings: a file as it is, a folder its ".mid" files and then its ".syx"
// files, as the available list shows them.
std::vector<DroppedFile> ExpandDrop(const std::vector<std::string>& paths) {
    std::vector<DroppedFile> files;
    for (std::string path : paths) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path.empty() || path[0] != '/') {
            files.push_back({"", path});
        } else if (platform::IsDirectory(path)) {
            std::vector<std::string> names;
            for (const std::string& pattern : {g_strMidPattern, g_strSyxPattern}) {
                for (const platform::DirEntry& e : platform::ListDir(path, pattern)) {
                    if (!e.isDirectory)
                        names.push_back(e.name);
                }
            }
            std::stable_sort(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) {
                                 return platform::CompareIgnoreCase(a, b) < 0;
                             });
            for (std::string& name : names) files.push_back({path, std::move(name)});
        } else if (IsSongSource(path)) {
            // A whole path: its folder is "/" or what comes before its last "/".
            const std::size_t slash = path.rfind('/');
            files.push_back({path.substr(0, slash ? slash : 1), path.substr(slash + 1)});
        } else {
            AddSummary::Skipped(path.substr(path.rfind('/') + 1), "not a song");
        }
    }
    return files;
}

}  // namespace

void AddDroppedFiles(BookWindow& w, const std::vector<std::string>& paths) {
    AddSummary summary(w);
    std::vector<DroppedFile> files = ExpandDrop(paths);
    if (files.empty())
        return;
    if (static_cast<int>(files.size()) + w.SongList().Count() > kMaxBookSongs) {
        ui::MessageBox("Only 400 files may be selected for Installation to Sorvane", "Error",
                       ui::Buttons::Ok, ui::Icon::None, &w.Window());
        w.Window().Invalidate(false);
        return;
    }
    std::optional<std::string> shown = platform::GetWorkingDir();
    w.SetOverwriteAll(false);
    ui::Progress progress("Adding songs", static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!progress.Begin(static_cast<int>(i), files[i].name))
            break;
        if (files[i].folder.empty() || !platform::SetWorkingDir(files[i].folder)) {
            const std::string folder = files[i].folder.empty() ? kStartFolder : files[i].folder;
            ui::MessageBox("Could not add file '" + files[i].name +
                               "'.\n\n File does not exist in " + folder + ".",
                           "File Not Found", ui::Buttons::Ok, ui::Icon::None, &w.Window());
            continue;
        }
        AddFileToBook(w, files[i].name);
    }
    // The working directory is the folder selected in the tree again (a Refresh during the
    // batch may have selected another one).
    if (const std::optional<std::string> selected = w.SelectedFolder()) {
        platform::SetWorkingDir(*selected);
    } else if (shown) {
        platform::SetWorkingDir(*shown);
    }
    w.Window().Invalidate(false);
}

}  // namespace books
