// The main window: the folder tree and the files of the selected folder on the left, the Book
// selector and the current Book's songs with their total size on the right, the commands
// between them. It lives from start-up to exit. Its commands are defined in the folder of the
// subsystem each belongs to: adding, removing and renaming songs in books/, installing in pdb/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/colorButton.h"
#include "app/dirTreeCtrl.h"
#include "app/songListBox.h"
#include "books/bookManageDlg.h"
#include "books/dupFileDlg.h"
#include "books/renameDlg.h"
#include "platform/preview_player.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/host.h"
#include "ui/list_box.h"

struct SongSource;

class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};

class CMidiplayDlg : public ui::Dialog {
  public:
    CMidiplayDlg();

    // Refills the song list from that Book's folder and shows the new total size.
    void FillSongList(const std::string& bookName);
    // Shows the byte count as "%6.2f kbytes" in the size field.
    void ShowBookSize(std::int32_t bytes);
    // Records (true) or clears (false) a Book in the changed-Books list; the Install button is
    // green exactly while the current Book is listed.
    void MarkBookChanged(const std::string& bookName, bool changed);
    // Makes the selector's selected entry the current Book.
    void OnSelchangeBookCombo();
    // F5 and Ctrl+R: reads the song list, the tree and the Books from disk again.
    void OnRefresh();
    // Asks about changed Books and ends the window; false when the user chose to stay.
    bool OnExit();
    void OnSelchangeFileList();
    void OnSelchangeSongList();
    void OnManageBooks();

    // Adding songs (books/).
    void OnAdd();
    void OnDblClkAvailableList();
    // Adds the file of an entry of the available list: it is read once, and a file that
    // holds a song is copied, or overwrites the song it clashes with, as the user says.
    void AddFileToBook(const std::string& entry);
    // Replaces the Book's song that clashes with the file of `entry`, read as `source`.
    void OverwriteSong(const std::string& entry, const SongSource& source);
    // The song of `source`, converted where it needs to be, written to the Book as
    // `destination`; 1 when it was, 0 when not (said in a box).
    int CopyFileToBook(const SongSource& source, const std::string& destination);
    // Files and folders dropped on the song list, added as "Add -->" adds them; a folder
    // brings its ".mid" and ".syx" files.
    void AddDroppedFiles(const std::vector<std::string>& paths);
    // Files (absolute paths) added as a drop of them is, once the window is on screen.
    void AddFilesOnceShown(std::vector<std::string> paths) { m_filesOnceShown = std::move(paths); }
    // Removing and renaming songs (books/).
    void OnDelete();
    bool DeleteSong(int position);
    void OnRename();
    std::string AskNewName(const std::string& name);
    // Building and installing the current Book's databases (pdb/).
    int MakePdb(int pdbType, const std::string& bookName);
    void OnInstall();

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
