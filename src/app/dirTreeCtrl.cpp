/*
 * Builds a folder tree on demand and lists the song files of the selected folder. Expanding an
 * item reads its folder again and gives a child a placeholder when something lies below it;
 * collapsing throws the children away. Opening by path first resolves the path on disk, then
 * expands one level per component and selects the last. During that walk m_strOpening marks the
 * target, so hidden folders leading to it pass the filter, and m_kept holds its listing so that
 * several steps share one read. Both are cleared when the walk ends.
 */
#include "app/dirTreeCtrl.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/wildcard.h"
#include "ui/host.h"
#include "ui/shell_icons.h"
#include "workspace/globals.h"
#include "workspace/settings.h"

namespace {
constexpr const char* kRoot = "/";
constexpr const char* kBigChunksFolder = "bigchunks";
// In the settings' one section, beside the program's own keys: 1 shows hidden folders.
constexpr const char* kShowHiddenFoldersKey = "Show Hidden Folders";

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

CDirTreeCtrl::CDirTreeCtrl() {
    SetContextActions({{"Show Hidden Folders", [this] { ToggleHiddenFolders(); },
                        [this] { return m_bShowHidden; }}});
}

int CDirTreeCtrl::InitTree() {
    if (CanEditLabels())
        SetEditLabels(false);
    DeleteAllItems();
    // The one root of the tree is the file system's root, where a desktop of drives had one
    // item per drive.
    if (!ui::ShellIconIndex(kRoot, false)) {
        m_strError = "Cannot retrieve the Handle of SystemImageList!";
        return 0;
    }
    ui::TreeItem* root = InsertFolderItem(nullptr, kRoot);
    if (root && HasSubfolder(kRoot))
        AddPlaceholder(root);
    return 1;
}

// Returns null both when an icon lookup fails and when the folder is deliberately left out, so
// callers must test the result before adding a placeholder. Only the icon failure sets m_strError.
ui::TreeItem* CDirTreeCtrl::InsertFolderItem(ui::TreeItem* parent, const std::string& path) {
    std::optional<int> image = ui::ShellIconIndex(path, false);
    std::optional<int> open = image ? ui::ShellIconIndex(path, true) : std::nullopt;
    if (!image || !open) {
        m_strError = "Error Gettting SystemFileInfo!";
        return nullptr;
    }
    std::string text = parent ? platform::BaseName(WithoutTrailingSlashes(path)) : kRoot;
    // The splitter's own folder inside a Book is never shown.
    if (parent && text == kBigChunksFolder)
        return nullptr;
    return InsertItem(text, *image, *open, parent);
}

// Decides whether an item gets an expand button. The folder being opened is answered from its kept
// listing; others use a disk check that skips hidden sub-folders unless they are shown. If both
// find nothing, the target may still lie behind a hidden name: opening "/home/u/.cfg/x" starts
// with "/home/u/.", so "/home/u" needs the button.
bool CDirTreeCtrl::HasSubfolder(const std::string& path) {
    if (IsBeingOpened(path)) {
        // Read whole, as its sub-folders and files are wanted next anyway.
        const auto& entries = KeptEntries(path);
        if (std::any_of(entries.begin(), entries.end(), [this](const platform::DirEntry& e) {
                return e.isDirectory && (m_bShowHidden || !platform::IsHiddenName(e.name));
            }))
            return true;
    } else if (platform::HasSubdirectory(path, !m_bShowHidden)) {
        return true;
    }
    // A hidden folder on the way to the one being opened needs its parent's expand button.
    return !m_bShowHidden && !m_strOpening.empty() &&
           platform::StartsWithIgnoreCase(m_strOpening, WithoutTrailingSlashes(path) + "/.");
}

bool CDirTreeCtrl::IsLeftOut(const std::string& path) const {
    if (m_bShowHidden || !platform::IsHiddenName(platform::BaseName(path)))
        return false;
    const std::string& opening = m_strOpening;
    // The character after the prefix must be a "/" or the end. Otherwise opening "/a/.cfgs" would
    // also reveal its sibling "/a/.cfg". The size comparison comes first, so the index is only
    // used when the opened path is longer.
    const bool onTheWay = platform::StartsWithIgnoreCase(opening, path) &&
                          (opening.size() == path.size() || opening[path.size()] == '/');
    return !onTheWay;
}

bool CDirTreeCtrl::IsBeingOpened(const std::string& path) const {
    return !m_strOpening.empty() && WithoutTrailingSlashes(path) == m_strOpening;
}

// There is one slot, so asking for another path replaces the listing. The returned reference holds
// only until the slot is replaced, taken or reset.
const std::vector<platform::DirEntry>& CDirTreeCtrl::KeptEntries(const std::string& path) {
    if (!m_kept || m_kept->path != path)
        m_kept = KeptFolder{path, platform::ListDirWithoutSizes(path)};
    return m_kept->entries;
}

// Empties the slot when it matches and returns the entries by value, so the caller may move names
// out of them without spoiling a listing that is used again.
std::vector<platform::DirEntry> CDirTreeCtrl::TakeEntries(const std::string& path) {
    if (m_kept && m_kept->path == path)
        return std::exchange(m_kept, std::nullopt)->entries;
    return platform::ListDirWithoutSizes(path);
}

void CDirTreeCtrl::EndOpening() {
    m_strOpening.clear();
    m_kept.reset();
}

void CDirTreeCtrl::FillChildren(ui::TreeItem* item, const std::string& path) {
    std::vector<std::string> folders;
    // Owns a fresh listing for as long as the reference below is used; it stays empty when the
    // kept entries serve instead.
    std::vector<platform::DirEntry> read;
    const auto& entries =
        IsBeingOpened(path) ? KeptEntries(path) : (read = platform::ListDirWithoutSizes(path));
    for (const platform::DirEntry& e : entries) {
        if (!e.isDirectory)
            continue;
        std::string folder = platform::JoinPath(path, e.name);
        if (!IsLeftOut(folder))
            folders.push_back(std::move(folder));
    }
    // The paths share the same parent, so this orders them by folder name. Stability keeps names
    // that differ only in letter case in the order of the listing.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) {
                         return platform::CompareIgnoreCase(a, b) < 0;
                     });
    SetRedraw(false);
    ui::WaitCursor wait;
    for (const std::string& folder : folders) {
        ui::TreeItem* child = InsertFolderItem(item, folder);
        if (child && HasSubfolder(folder))
            AddPlaceholder(child);
    }
    SetRedraw(true);
}

std::string CDirTreeCtrl::GetItemPath(const ui::TreeItem* item) const {
    std::vector<const std::string*> names;
    // Collects names from the item up to the root, which is why they are joined in reverse. The
    // root's own "/" is skipped, so "/", "home", "u" gives "/home/u" and not a doubled slash.
    for (const ui::TreeItem* i = item; i; i = i->parent) names.push_back(&i->text);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (**it == kRoot)
            continue;
        path += "/" + **it;
    }
    // The path is empty for the root item and for a null item; both yield "/".
    return path.empty() ? kRoot : path;
}

void CDirTreeCtrl::ToggleSelected() {
    if (ui::TreeItem* item = SelectedItem())
        Expand(item, item->expanded ? ui::ExpandAction::Collapse : ui::ExpandAction::Expand);
}

void CDirTreeCtrl::ReadShowHidden() {
    m_bShowHidden = workspace::ReadSettingInt(kShowHiddenFoldersKey, 0) != 0;
}

void CDirTreeCtrl::ToggleHiddenFolders() {
    m_bShowHidden = !m_bShowHidden;
    workspace::WriteSetting(kShowHiddenFoldersKey, m_bShowHidden ? "1" : "0");
    int hpos = ScrollPos(ui::ScrollBar::Horizontal);
    int vpos = ScrollPos(ui::ScrollBar::Vertical);
    // Taken before the rebuild, because a selection change goes through OnSelChanged, which sets
    // the working directory. It is put back before SelectFolder, so it holds even if that folder
    // can't be selected.
    std::optional<std::string> cwd = platform::GetWorkingDir();
    InitTree();
    if (cwd) {
        platform::SetWorkingDir(*cwd);
        SelectFolder(*cwd);
    }
    // Restored after the tree is filled again, since the rebuilt tree starts with the root alone.
    // EnsureVisible comes last so that the old offsets can't leave the selection out of view.
    SetScrollPos(ui::ScrollBar::Horizontal, hpos);
    SetScrollPos(ui::ScrollBar::Vertical, vpos);
    EnsureVisible(SelectedItem());
}

// The old children go in both cases, the placeholder among them. An expanded folder thus shows
// what is on disk now, and a collapsed one gets the placeholder back to keep its expand button.
void CDirTreeCtrl::OnItemExpanded(ui::TreeItem* item, bool expanded) {
    DeleteChildren(item);
    if (expanded) {
        FillChildren(item, GetItemPath(item));
    } else {
        AddPlaceholder(item);
    }
}

// SetFileList must have been called before the first selection change, as the list is used without
// a null check. With no item selected, the list is just emptied.
void CDirTreeCtrl::OnSelChanged(ui::TreeItem* item) {
    ui::ListBox& files = *m_fileList;
    files.Clear();
    if (item) {
        std::string path = GetItemPath(item);
        workspace::WriteSetting(g_szKeyCurrentFolder, path);
        platform::SetWorkingDir(path);
        SetRedraw(false);
        // The songs first, then the SysEx files, each in the order the folder gives them.
        std::vector<std::string> names, sysex;
        // Right after SelectFolder's walk these are the kept entries, so the folder is not read a
        // second time. A name that matches the first pattern is not tried against the second.
        for (platform::DirEntry& e : TakeEntries(path)) {
            if (platform::MatchWildcard(g_strMidPattern, e.name)) {
                names.push_back(std::move(e.name));
            } else if (platform::MatchWildcard(g_strSyxPattern, e.name)) {
                sysex.push_back(std::move(e.name));
            }
        }
        names.insert(names.end(), std::make_move_iterator(sysex.begin()),
                     std::make_move_iterator(sysex.end()));
        files.AddAll(std::move(names));
    }
    files.FitHorizontalExtent();
    SetRedraw(true);
    Invalidate(true);
}

std::optional<std::string> CDirTreeCtrl::KnownFolder(const std::string& path) const {
    std::string p = WithoutTrailingSlashes(path);
    bool onRoot = false;
    for (const auto& root : Roots()) {
        // A relative or empty path does not start with "/", so it is refused here.
        if (platform::StartsWithIgnoreCase(p, root->text)) {
            onRoot = true;
            break;
        }
    }
    if (!onRoot)
        return std::nullopt;
    // The folder must exist, each name found as the tree finds it: the exact name first, else
    // one that differs only in letter case, so that a saved path in another case still opens.
    std::string real = kRoot;
    // Resolves one name per turn, and each lookup starts from the spelling found so far. Doubled
    // slashes give an empty name and are skipped.
    for (std::size_t start = 1; start < p.size();) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string::npos)
            slash = p.size();
        if (slash > start) {
            auto found =
                platform::FindFile(platform::JoinPath(real, p.substr(start, slash - start)));
            if (!found || !found->entry.isDirectory)
                return std::nullopt;
            real = found->path;
        }
        start = slash + 1;
    }
    // For "/" the loop above does not run, so this is the only check the root gets.
    if (!platform::IsDirectory(real))
        return std::nullopt;
    return real;
}

ui::TreeItem* CDirTreeCtrl::FindChildItem(ui::TreeItem* parent, const std::string& name) const {
    // The exact name first: on a file system that tells letter case apart, "Music" and
    // "music" may both exist. Then the first one that differs only in letter case.
    ui::TreeItem* folded = nullptr;
    // SelectFolder's first lookup passes a null parent to find the root item.
    for (ui::TreeItem* c = FirstChild(parent); c; c = NextSibling(c)) {
        if (c->text == name)
            return c;
        if (!folded && platform::EqualsIgnoreCase(c->text, name))
            folded = c;
    }
    return folded;
}

int CDirTreeCtrl::SelectFolder(const std::string& path) {
    const std::optional<std::string> real = KnownFolder(path);
    if (!real)
        return 0;
    // "/home/u" becomes "/", "home", "u", one entry for each level to expand.
    std::vector<std::string> components{kRoot};
    const std::string& p = *real;
    for (std::size_t start = 1; start < p.size();) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string::npos)
            slash = p.size();
        if (slash > start)
            components.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    SetRedraw(false);
    // Must be set before the first Expand: filling the children consults it to let hidden folders
    // on the way through and to keep the target's listing.
    m_strOpening = p;
    ui::TreeItem* item = nullptr;
    for (const std::string& name : components) {
        ui::TreeItem* found = FindChildItem(item, name);
        // A folder can exist on disk and still have no item, as with "bigchunks". The state is
        // cleared and drawing switched on again before leaving; levels already expanded stay open.
        if (!found) {
            EndOpening();
            SetRedraw(true);
            return 0;
        }
        item = found;
        // Children filled earlier may lack a hidden folder that is now on the way, since they were
        // filtered for another target or none. Resetting the item and restoring its placeholder
        // lets the Expand below fill it afresh.
        if (item->expandedOnce) {
            Expand(item, ui::ExpandAction::Expand);
            Expand(item, ui::ExpandAction::CollapseReset);
            AddPlaceholder(item);
        }
        Expand(item, ui::ExpandAction::Expand);
    }
    // Has to precede EndOpening, because OnSelChanged takes the kept entries for the file list.
    SelectItem(item);
    EndOpening();
    SetRedraw(true);
    return 1;
}
