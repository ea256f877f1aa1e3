// The folder tree: the file system's root and its folders, read lazily. A folder's
// sub-folders are read from disk each time it is expanded; an item whose folder has a
// sub-folder carries an empty placeholder child so that it shows an expand button before then.
// Selecting a folder makes it the working directory, saves it as "Current Folder" and lists
// its ".mid" and ".syx" files in the main window's available-files list. Hidden folders (names
// starting with ".") are left out unless the user shows them from the tree's context menu;
// one on the way to the folder being opened is shown all the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/folder_listing.h"
#include "ui/list_box.h"
#include "ui/tree_view.h"

class CDirTreeCtrl : public ui::TreeView {
  public:
    CDirTreeCtrl();

    // Rebuilds the tree with the root alone; 1 on success, 0 on failure (see LastError).
    int InitTree();
    // Opens the tree down to the folder and selects it; 1 when found and selected, else 0.
    int SelectFolder(const std::string& path);
    // "/" for the root item, else "/" and the folder names joined by "/".
    std::string GetItemPath(const ui::TreeItem* item) const;
    // Enter on the tree: opens the selected folder, or closes it when open.
    void ToggleSelected();
    // Whether hidden folders are shown; read from the settings ("Show Hidden Folders") before
    // the first InitTree.
    bool ShowsHidden() const { return m_bShowHidden; }
    void ReadShowHidden();
    // "Show Hidden Folders" in the context menu: shows or hides them, remembers the choice and
    // rebuilds the tree around the selected folder.
    void ToggleHiddenFolders();
    const std::string& LastError() const { return m_strError; }
    // The list that shows the selected folder's song files (the main window's).
    void SetFileList(ui::ListBox* files) { m_fileList = files; }

  protected:
    void OnItemExpanded(ui::TreeItem* item, bool expanded) override;
    void OnSelChanged(ui::TreeItem* item) override;

  private:
    ui::TreeItem* InsertFolderItem(ui::TreeItem* parent, const std::string& path);
    bool HasSubfolder(const std::string& path);
    void FillChildren(ui::TreeItem* item, const std::string& path);
    ui::TreeItem* FindChildItem(ui::TreeItem* parent, const std::string& name) const;
    // The folder at `path` as it is named on disk (each name exact, else one that differs only
    // in letter case), when it is a folder below one of the tree's roots.
    std::optional<std::string> KnownFolder(const std::string& path) const;
    // True when the folder at `path` is left out of the tree.
    bool IsLeftOut(const std::string& path) const;
    void AddPlaceholder(ui::TreeItem* item) { InsertItem("", 0, 0, item); }
    // True for the folder SelectFolder is opening.
    bool IsBeingOpened(const std::string& path) const;
    // The folder SelectFolder opens is read once for its expand button, its sub-folders and the
    // file list: its entries are kept from the first read until the list takes them.
    const std::vector<platform::DirEntry>& KeptEntries(const std::string& path);
    // The entries of the folder at `path`: the kept ones when they are that folder's, else
    // read from disk.
    std::vector<platform::DirEntry> TakeEntries(const std::string& path);
    // Ends SelectFolder's opening: entries the list did not take are not kept past it.
    void EndOpening();

    std::string m_strError;
    ui::ListBox* m_fileList = nullptr;
    bool m_bShowHidden = false;
    // The folder SelectFolder is opening, as named on disk: hidden folders on its way are shown.
    std::string m_strOpening;
    struct KeptFolder {
        std::string path;
        std::vector<platform::DirEntry> entries;
    };
    std::optional<KeptFolder> m_kept;
};
