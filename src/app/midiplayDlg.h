// The main window: the folder tree and the files of the selected folder on the left, the Book
// selector and the current Book's songs with their total size on the right, the commands
// between them. It lives from start-up to exit. Each command is a short call into its
// subsystem: adding, removing and renaming songs into books/ (through the BookWindow the
// window is to them), installing into hotsync/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/colorButton.h"
#include "app/dirTreeCtrl.h"
#include "app/songListBox.h"
#include "books/bookManageDlg.h"
#include "books/book_window.h"
#include "books/dupFileDlg.h"
#include "books/renameDlg.h"
#include "platform/preview_player.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/host.h"
#include "ui/list_box.h"

namespace books {
struct SongSource;
}

class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};

class CMidiplayDlg : public ui::Dialog, public books::BookWindow {
  public:
    CMidiplayDlg();

    // Refills the song list from that Book's folder and shows the new total size.
    void FillSongList(const std::string& bookName);
    // Shows the byte count as "%6.2f kbytes" in the size field.
    void ShowBookSize(std::int32_t bytes) override;
    // Records (true) or clears (false) a Book in the changed-Books list; the Install button is
    // green exactly while the current Book is listed.
    void MarkBookChanged(const std::string& bookName, bool changed) override;
    // Makes the selector's selected entry the current Book.
    void OnSelchangeBookCombo() override;
    // F5 and Ctrl+R: reads the song list, the tree and the Books from disk again.
    void OnRefresh() override;
    // Asks about changed Books and ends the window; false when the user chose to stay.
    bool OnExit();
    void OnSelchangeFileList();
    void OnSelchangeSongList();
    void OnManageBooks();

    // Adding songs (books/add_songs.h says what each does).
    void OnAdd();
    void OnDblClkAvailableList();
    void AddFileToBook(const std::string& entry);
    void OverwriteSong(const std::string& entry, const books::SongSource& source);
    int CopyFileToBook(const books::SongSource& source, const std::string& destination);
    void AddDroppedFiles(const std::vector<std::string>& paths);
    // Files (absolute paths) added as a drop of them is, once the window is on screen.
    void AddFilesOnceShown(std::vector<std::string> paths) { m_filesOnceShown = std::move(paths); }
    // Removing and renaming songs (books/remove_rename.h).
    void OnDelete();
    bool DeleteSong(int position);
    void OnRename();
    std::string AskNewName(const std::string& name);
    // Building a Book's database (pdb/makepdb.h) with the songs in the song list's order, and
    // installing the current Book (hotsync/install_book.h).
    int MakePdb(int pdbType, const std::string& bookName);
    void OnInstall();

    // What the Book commands reach of the window (books/book_window.h).
    ui::Dialog& Window() override { return *this; }
    const std::string& Home() const override;
    const std::string& CurrentBook() const override { return m_strCurrentBook; }
    void SelectBook(const std::string& name) override { m_strCurrentBook = name; }
    ui::ComboBox& BookCombo() override { return m_bookCombo; }
    ui::ListBox& FileList() override { return m_fileList; }
    ui::ListBox& SongList() override { return m_songList; }
    const ui::ListBox& SongList() const override { return m_songList; }
    int InsertSong(const std::string& name) override { return m_songList.InsertSorted(name); }
    std::optional<std::string> SelectedFolder() const override;
    ui::Button& AddButton() override { return m_addButton; }
    ui::Button& DeleteButton() override { return m_deleteButton; }
    ui::Button& RenameButton() override { return m_renameButton; }
    std::int32_t BookBytes() const override { return m_nBookBytes; }
    void AddToBookSize(std::int32_t delta) override;
    bool OverwriteAll() const override { return m_overwriteAll != 0; }
    void SetOverwriteAll(bool on) override { m_overwriteAll = on ? 1 : 0; }
    CDupFileDlg& DupFileDlg() override { return m_dupFileDlg; }
    CRenameDlg& RenameFileDlg() override { return m_renameFileDlg; }

    // The changed-Books list, oldest first.
    const std::vector<std::string>& ChangedBooks() const { return m_changedBooks; }

    CColorButton m_installButton;
    ui::ComboBox m_bookCombo;
    ui::StaticText m_filesLabel;
    ui::StaticText m_foldersLabel;
    ui::ListBox m_fileList;
    CSongListBox m_songList;
    ui::Button m_exitButton;
    ui::Button m_renameButton;
    ui::Button m_deleteButton;
    ui::Button m_addButton;
    CDirTreeCtrl m_folderTree;
    CDupFileDlg m_dupFileDlg;
    CRenameDlg m_renameFileDlg;
    CBookManageDlg m_bookManageDlg;
    std::int32_t m_nBookBytes = 0;
    std::string m_strBookSize;
    std::string m_strCurrentBook;
    std::int32_t m_overwriteAll = 0;

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter, Escape and the title bar's close button all leave through OnExit, so that the
    // scroll positions are saved and changed Books are asked about whichever way the user leaves.
    void OnOK() override { OnExit(); }
    void OnCancel() override { OnExit(); }
    void OnClose() override { OnExit(); }
    void OnSysCommand(int command) override;

  private:
    void UpdateInstallColors();
    // The extras around the two lists: a tooltip with a song's details, and "Play"
    // and "Stop" in their context menus.
    void SetUpSongExtras();
    std::string SongFilePath(int songIndex) const;
    void Play(const std::string& path);
    // The player has ended: it is reaped, and a failure is said.
    void OnPlayerEnded();

    platform::PreviewPlayer m_player;
    // Watches the player for its whole run. Declared after it, so that it goes first.
    ui::ReadWatch m_playerWatch;

    std::vector<std::string> m_changedBooks;
    std::vector<std::string> m_filesOnceShown;
    int m_hIcon;
    std::vector<ui::Accelerator> m_hAccel;
};

// The one main window while the application runs (set by CMidiplayApp).
extern CMidiplayDlg* g_pMainDlg;
