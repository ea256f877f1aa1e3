/*
 * Wires the main window's controls to its commands and keeps the current Book's view in step with
 * the disk. The constructor registers handlers, DoDataExchange binds controls to members, and
 * OnInitDialog fills them from the home folder and the saved settings. Later selections and
 * commands arrive at the handlers, which share m_strCurrentBook, m_nBookBytes and m_changedBooks.
 * FillSongList rebuilds the song list and its total together, so whatever switches Books sets
 * m_strCurrentBook and then calls it. The home folder must be known before a Book is chosen, and a
 * Book before its songs are listed.
 */
#include "app/midiplayDlg.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/book_store.h"
#include "app/home_dir.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/host.h"
#include "ui/message_box.h"
#include "workspace/book_songs.h"
#include "workspace/globals.h"
#include "workspace/settings.h"

namespace {
// Face and text colours the Install button takes when a Book is marked changed.
constexpr ui::Color kPureGreen = ui::RGB(0, 255, 0);
constexpr ui::Color kNearBlack = ui::RGB(1, 1, 1);
}  // namespace

CMidiplayDlg* g_pMainDlg = nullptr;

CAboutDlg::CAboutDlg() : ui::Dialog(kAboutTemplate) {}

CMidiplayDlg::CMidiplayDlg()
    : ui::Dialog(kMainTemplate),
      m_bookManageDlg(*this),
      m_hIcon(IDR_MAINFRAME),
      m_hAccel(MainAccelerators()) {
    SetIcon(m_hIcon);
    SetAccelerators(m_hAccel);
    SetStretch(MainStretch());
    // The tree and the duplicate dialog keep pointers to lists in this same object. Both lists are
    // declared before them in the class, so they are destroyed after them.
    m_folderTree.SetFileList(&m_fileList);
    m_dupFileDlg.m_songList = &m_songList;
    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_DELETE, [this] { OnDelete(); });
    OnCommand(IDC_RENAME, [this] { OnRename(); });
    // The result of OnExit is dropped here: when the user chooses to stay, the window simply
    // remains open.
    OnCommand(IDC_EXIT, [this] { OnExit(); });
    OnCommand(IDC_MANAGE_BOOKS, [this] { OnManageBooks(); });
    OnCommand(ID_REFRESH, [this] { OnRefresh(); });
    OnCommand(IDC_INSTALL, [this] { OnInstall(); });
    OnNotification(IDC_FILELIST, ui::Notification::DoubleClick,
                   [this] { OnDblClkAvailableList(); });
    OnNotification(IDC_FILELIST, ui::Notification::SelChange, [this] { OnSelchangeFileList(); });
    OnNotification(IDC_SONGLIST, ui::Notification::SelChange, [this] { OnSelchangeSongList(); });
    OnNotification(IDC_BOOKCOMBO, ui::Notification::SelChange, [this] { OnSelchangeBookCombo(); });
    // Enter in a list or the tree acts there and never ends the window: it adds the selected
    // files, opens or closes the selected folder, and does nothing in the song list.
    OnNotification(IDC_FILELIST, ui::Notification::EnterKey, [this] {
        if (m_fileList.SelectedCount() > 0)
            OnAdd();
    });
    OnNotification(IDC_DIRTREE, ui::Notification::EnterKey,
                   [this] { m_folderTree.ToggleSelected(); });
    OnNotification(IDC_SONGLIST, ui::Notification::EnterKey, [] {});
    SetUpSongExtras();
    m_songList.SetDropHandler(
        [this](const std::vector<std::string>& paths) { AddDroppedFiles(paths); });
    // A drag of nothing but other files (a ".txt") is refused at once, rather than taken and
    // then left without a word.
    m_songList.SetDropFilter([](const std::string& path) {
        // A folder passes whatever its name is; a file passes when its name ends in either
        // extension, in capitals or small letters.
        return platform::IsDirectory(path) || platform::EndsWithIgnoreCase(path, g_strMidExt) ||
               platform::EndsWithIgnoreCase(path, g_strSyxExt);
    });
}

// The song list and the Install button are not bound here; OnInitDialog attaches them itself,
// because both are subclassed controls.
void CMidiplayDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_BOOKCOMBO, m_bookCombo);
    dx.Control(IDC_FILES_LABEL, m_filesLabel);
    dx.Control(IDC_FOLDERS_LABEL, m_foldersLabel);
    dx.Control(IDC_FILELIST, m_fileList);
    dx.Control(IDC_EXIT, m_exitButton);
    dx.Control(IDC_RENAME, m_renameButton);
    dx.Control(IDC_DELETE, m_deleteButton);
    dx.Control(IDC_ADD, m_addButton);
    dx.Control(IDC_DIRTREE, m_folderTree);
    dx.Text(IDC_BOOKSIZE, m_strBookSize);
}

bool CMidiplayDlg::OnInitDialog() {
    m_nBookBytes = 0;
    ui::Dialog::OnInitDialog();

    std::string about = LoadStringResource(IDS_ABOUTBOX);
    // Without the string there is no About entry at all, neither in the system menu nor under
    // Help.
    if (!about.empty()) {
        AppendSystemMenu(0, "");
        AppendSystemMenu(IDM_ABOUTBOX, about);
        // Where a desktop's programs keep About: under Help, beside the manual (still F1).
        if (auto* help = dynamic_cast<ui::Button*>(GetControl(ui::ID_HELP))) {
            help->SetMenu({{"&Manual\tF1", [this] { Command(ui::ID_HELP); }},
                           {about, [this] { OnSysCommand(IDM_ABOUTBOX); }}});
        }
    }
    SetIcon(m_hIcon);

    // Nothing is selected yet, so these start disabled; the two selection handlers enable them as
    // rows are picked.
    m_addButton.SetEnabled(false);
    m_deleteButton.SetEnabled(false);
    m_renameButton.SetEnabled(false);
    m_filesLabel.SetText(g_strFilesTitle);
    m_foldersLabel.SetText(g_strFoldersTitle);

    // Home() returns this global, so it has to be set before the Books are looked up and the songs
    // are listed below.
    g_strHomeDir = app::DetermineHomeDir();
    app::ChooseCurrentBook(m_bookCombo, Home(), m_strCurrentBook);

    int hpos = workspace::ReadSettingInt(g_szKeyScrollHPos, 1);
    int vpos = workspace::ReadSettingInt(g_szKeyScrollVPos, 1);
    m_folderTree.ReadShowHidden();
    m_folderTree.InitTree();
    if (std::optional<std::string> cwd = platform::GetWorkingDir()) {
        // The working directory serves as the default when no folder was saved. If it cannot be
        // read, neither the folder nor the scroll positions are restored.
        std::string folder = workspace::ReadSettingString(g_szKeyCurrentFolder, *cwd, 4096);
        m_folderTree.SelectFolder(folder);
        m_folderTree.SetScrollPos(ui::ScrollBar::Horizontal, hpos);
        m_folderTree.SetScrollPos(ui::ScrollBar::Vertical, vpos);
        // Saved positions from another screen or tree may hide the folder just opened.
        m_folderTree.EnsureVisible(m_folderTree.SelectedItem());
    }

    // The list must be attached to its control before FillSongList writes the first titles into
    // it.
    Subclass(IDC_SONGLIST, m_songList);
    FillSongList(m_strCurrentBook);

    ui::Host& host = ui::CurrentHost();
    m_installButton.m_clrDefFace = host.GetSysColor(ui::SysColor::ButtonFace);
    m_installButton.m_clrDefText = host.GetSysColor(ui::SysColor::ButtonText);
    m_installButton.m_clrDefDisabled = host.GetSysColor(ui::SysColor::GrayText);
    m_installButton.m_nDefEdge = host.GetEdgeWidth();
    m_installButton.SubclassWithColors(
        IDC_INSTALL, *this, m_installButton.m_clrDefFace, m_installButton.m_clrDefText,
        m_installButton.m_clrDefDisabled, m_installButton.m_nDefEdge);
    UpdateData(false);
    if (!m_filesOnceShown.empty()) {
        // Over the window, as a drop on it: its progress, questions and summary need it shown.
        host.Later(*this, [this, files = std::exchange(m_filesOnceShown, {})] {
            // This runs from the host's loop after OnInitDialog has returned, and the window may
            // have ended by then; the files are then left out.
            if (IsOpen() && !HasEnded())
                AddDroppedFiles(files);
        });
    }
    return true;
}

// Takes the Book by name and leaves m_strCurrentBook alone, so a caller that switches Books sets
// that itself. The total is summed afresh from the file sizes, replacing whatever AddToBookSize
// had built up.
void CMidiplayDlg::FillSongList(const std::string& bookName) {
    m_songList.Clear();
    const std::string folder = workspace::BookPlaces::Of(Home(), bookName).folder;
    m_nBookBytes = 0;
    std::vector<std::string> titles;
    // The total is kept in 32 bits, the width of the size it is shown as; summing unsigned wraps
    // it instead of overflowing a signed sum.
    std::uint32_t total = 0;
    for (const platform::DirEntry& e : workspace::ListSongEntries(folder)) {
        std::string title = platform::FileTitle(e.name);
        titles.push_back(std::move(title));
        // Two files of 3,000,000,000 bytes each, for example, sum to 6,000,000,000, which wraps to
        // 1,705,032,704.
        total += static_cast<std::uint32_t>(e.size);
    }
    m_nBookBytes = static_cast<std::int32_t>(total);
    // Sorting once gives the list that inserting the titles one by one in byte order gives.
    std::sort(titles.begin(), titles.end());
    // Assign takes the titles in the order given, so they must be sorted already: InsertSorted
    // later finds its place by halving and relies on that order.
    m_songList.Assign(std::move(titles));
    ShowBookSize(m_nBookBytes);
    m_songList.FitHorizontalExtent();
}

// Adjusts the running total without reading the folder again; a negative delta lowers it.
void CMidiplayDlg::AddToBookSize(std::int32_t delta) {
    m_nBookBytes += delta;
    ShowBookSize(m_nBookBytes);
}

// Only displays the number and does not store it in m_nBookBytes. Dividing by 1024.0 keeps the
// fraction: 1536 bytes give 1.50, padded on the left to six characters.
void CMidiplayDlg::ShowBookSize(std::int32_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f kbytes", bytes / 1024.0);
    m_strBookSize = text;
    UpdateData(false);
}

// Only one of the two lists holds a selection at a time: picking files clears the songs and turns
// off the commands that act on songs. OnSelchangeSongList does the reverse.
void CMidiplayDlg::OnSelchangeFileList() {
    m_songList.SelectRange(0, m_songList.Count() - 1, false);
    m_renameButton.SetEnabled(false);
    m_deleteButton.SetEnabled(false);
    m_addButton.SetEnabled(m_fileList.SelectedCount() > 0);
}

void CMidiplayDlg::OnSelchangeSongList() {
    m_fileList.SelectRange(0, m_fileList.Count() - 1, false);
    m_addButton.SetEnabled(false);
    int selected = m_songList.SelectedCount();
    m_deleteButton.SetEnabled(selected > 0);
    // Renaming asks for one new name, so with two songs selected Delete is enabled and Rename is
    // not.
    m_renameButton.SetEnabled(selected == 1);
}

void CMidiplayDlg::OnSelchangeBookCombo() {
    // With no entry selected there is no Book to show, and the function returns before the saved
    // setting is touched.
    if (m_bookCombo.CurrentSelection() < 0) {
        m_bookCombo.Clear();
        m_songList.Clear();
        m_installButton.RestoreDefaultColors();
        return;
    }
    // Set first, since UpdateInstallColors looks this name up among the changed Books.
    m_strCurrentBook = m_bookCombo.SelectedText();
    FillSongList(m_strCurrentBook);
    workspace::WriteSetting(g_szKeyCurrentBook, m_strCurrentBook);
    UpdateInstallColors();
}

void CMidiplayDlg::UpdateInstallColors() {
    bool listed = std::find(m_changedBooks.begin(), m_changedBooks.end(), m_strCurrentBook) !=
                  m_changedBooks.end();
    if (listed) {
        m_installButton.SetFaceAndTextColors(kPureGreen, kNearBlack);
    } else {
        m_installButton.RestoreDefaultColors();
    }
}

void CMidiplayDlg::OnRefresh() {
    // Drawing stays off until everything is rebuilt, so the half-filled lists are not shown.
    SetRedraw(false);
    m_nBookBytes = 0;
    FillSongList(m_strCurrentBook);
    // Read before InitTree rebuilds the tree, and put back once the folder is selected again.
    int hpos = m_folderTree.ScrollPos(ui::ScrollBar::Horizontal);
    int vpos = m_folderTree.ScrollPos(ui::ScrollBar::Vertical);
    if (std::optional<std::string> cwd = platform::GetWorkingDir()) {
        m_folderTree.InitTree();
        // Restores the directory noted before the rebuild. The file list names its entries
        // relative to it, so it has to match the selected folder.
        platform::SetWorkingDir(*cwd);
        m_folderTree.SelectFolder(*cwd);
    }
    m_folderTree.SetScrollPos(ui::ScrollBar::Horizontal, hpos);
    m_folderTree.SetScrollPos(ui::ScrollBar::Vertical, vpos);
    m_bookCombo.Clear();
    for (const std::string& name : app::DiscoverBooks(Home())) m_bookCombo.Add(name);
    m_bookCombo.SelectPrefix(m_strCurrentBook);
    SetRedraw(true);
    Invalidate(false);
}

void CMidiplayDlg::OnManageBooks() {
    m_bookManageDlg.DoModal();
}

void CMidiplayDlg::MarkBookChanged(const std::string& bookName, bool changed) {
    // Each Book is listed at most once: marking a listed Book again adds nothing, and clearing one
    // that is not listed changes nothing.
    auto it = std::find(m_changedBooks.begin(), m_changedBooks.end(), bookName);
    if (changed) {
        if (it == m_changedBooks.end())
            m_changedBooks.push_back(bookName);
        m_installButton.SetFaceAndTextColors(kPureGreen, kNearBlack);
    } else if (it != m_changedBooks.end()) {
        m_changedBooks.erase(it);
        m_installButton.RestoreDefaultColors();
    }
}

bool CMidiplayDlg::OnExit() {
    // The positions are saved before the question below, so they are kept even if the user decides
    // to stay.
    workspace::WriteSetting(g_szKeyScrollHPos,
                            std::to_string(m_folderTree.ScrollPos(ui::ScrollBar::Horizontal)));
    workspace::WriteSetting(g_szKeyScrollVPos,
                            std::to_string(m_folderTree.ScrollPos(ui::ScrollBar::Vertical)));
    if (m_changedBooks.empty()) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    std::string text = "The following changed Books have not been installed:\n\n";
    for (const std::string& name : m_changedBooks) text += "\t" + name + "\n";
    text += "\nAre you sure you want to exit?";
    // Any answer but Yes, including closing the question, keeps the window open.
    if (ui::MessageBox(text, std::nullopt, ui::Buttons::YesNo, ui::Icon::Warning, this) ==
        ui::IDYES) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    return false;
}

void CMidiplayDlg::OnSysCommand(int command) {
    // The low four bits of a system command are reserved for the system on Windows, so they are
    // masked off: 0x0013, for example, compares as 0x0010.
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    }
}
