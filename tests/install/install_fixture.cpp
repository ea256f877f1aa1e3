/*
 * Gives a test its own registry file, install data folder, home and temporary folder, then drives
 * the main window through its controls and reads back the results. SetUp redirects the environment
 * first; a test next picks a library through the registry, opens the window on a Book, adds songs
 * and presses Install. The outcome is then read from the scripted host's boxes, the user's queue
 * folder, the window's list of changed Books and the button's colours. ReadDatabase parses a
 * queued database without the program's own reader, so a mistake there cannot hide itself.
 */
#include "install/install_fixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/profile_file.h"
#include "platform/registry.h"
#include "resources/resource.h"
#include "ui/combo_box.h"
#include "workspace/globals.h"

namespace install_test {

namespace fs = std::filesystem;

Bytes SmallSong() {
    return SongOfAtLeast(200);
}

Bytes LargeSong() {
    return SongOfAtLeast(150000);
}

namespace {
// Big-endian: bytes 0x01 0x90 give 256 + 144 = 400. The casts keep a byte of 0x80 or more from
// turning negative where char is signed. The caller checks that both bytes exist.
std::uint16_t Be16At(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 |
                                      static_cast<unsigned char>(b[at + 1]));
}
std::uint32_t Be32At(const std::string& b, std::size_t at) {
    // Widened before the shift, since a 16-bit value promotes to int and a high half of 0x8000 or
    // more would not fit.
    return static_cast<std::uint32_t>(Be16At(b, at)) << 16 | Be16At(b, at + 2);
}
}  // namespace

std::optional<Database> ReadDatabase(const std::string& path) {
    // Header of 78 bytes (name 0..31, type at 60, creator at 64, record count at 76), then
    // 8-byte entries whose first 4 bytes give the record's offset; each record of ours starts
    // with "PMrc", its data offset, a 0 and the NUL-terminated name.
    const std::string b = test::ReadFile(path);
    // Covers every fixed offset read below, up to the record count in bytes 76 and 77.
    if (b.size() < 78) {
        ADD_FAILURE() << path << ": " << b.size() << " bytes, too short for a header";
        return std::nullopt;
    }
    Database db;
    db.size = b.size();
    // A name that fills all 32 bytes has no NUL, so the search stops at the field's end.
    db.name = std::string(b.data(), ::strnlen(b.data(), 32));
    db.type = b.substr(60, 4);
    db.creator = b.substr(64, 4);
    std::size_t count = Be16At(b, 76);
    if (b.size() < 78 + 8 * count) {
        ADD_FAILURE() << path << ": record list runs past the end";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t offset = Be32At(b, 78 + 8 * i);
        // Entries hold no length: a record ends where the next begins, and the last one at the end
        // of the file.
        std::size_t end = i + 1 < count ? Be32At(b, 78 + 8 * (i + 1)) : b.size();
        // Also catches offsets that run backwards. Two equal offsets pass and give an empty
        // record.
        if (offset > end || end > b.size()) {
            ADD_FAILURE() << path << ": record " << i << " lies outside the file";
            return std::nullopt;
        }
        std::string record = b.substr(offset, end - offset);
        if (record.size() >= 7 && record.compare(0, 4, "PMrc") == 0) {
            // The name starts after 4 + 1 + 1 bytes. Without a NUL of its own it ends with the
            // record, because c_str() is terminated there.
            db.recordNames.push_back(std::string(record.c_str() + 6));
        } else {
            // A placeholder keeps one entry per record, so the size of recordNames is the record
            // count.
            db.recordNames.push_back("<" + std::to_string(record.size()) + " bytes>");
        }
    }
    return db;
}

void InstallTest::SetUp() {
    std::string outside = fs::path(home_.Songs()).parent_path().string();
    dataDir_ = outside + "/hotsync";
    registryFile_ = outside + "/config/registry.ini";
    env_.Set("SORVANE_REGISTRY_FILE", registryFile_);
    env_.Set("SORVANE_HOTSYNC_DIR", dataDir_);
    env_.Set("SORVANE_CONDMGR", outside + "/no-such-condmgr.so");
    env_.Set("JPILOT_HOME", std::nullopt);  // no J-Pilot home of the real user's
    env_.Set("HOME", outside + "/home");
    // No file manager to open a queue folder with, whatever the machine has.
    env_.Set("PATH", outside + "/no-programs");
    // Work files in a folder of the test's own: tests run side by side, and temporary names
    // are only checked to be free, not taken, when they are made.
    tmpDir_ = outside + "/tmp";
    test::MakeDirs(tmpDir_);
    env_.Set("TMP", tmpDir_);
    ui::SetAppTitle("sorvane-loader");
}

void InstallTest::TearDown() {
    // The window closes while g_pMainDlg still points to it; clearing it afterwards leaves no
    // pointer to a destroyed dlg_.
    host_.Close(dlg_);
    g_pMainDlg = nullptr;
}

void InstallTest::UseOurLibraryWithUsers(const std::vector<std::string>& users) {
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(platform::WriteUserRegistryString("Software\\U.S. Robotics\\Pilot Desktop\\Core",
                                                  "Path", hotsync_test::kPluginDir));
    for (const std::string& user : users) fs::create_directories(dataDir_ + "/" + user);
}

void InstallTest::UseFakeLibrary(const std::string& fake) {
    // Sets the same registry value as UseOurLibraryWithUsers, so a test calls one or the other.
    ASSERT_TRUE(platform::WriteUserRegistryString("Software\\U.S. Robotics\\Pilot Desktop\\Core",
                                                  "Path", hotsync_test::kFakes + "/" + fake));
}

void InstallTest::StorePalmUser(const std::string& name) {
    ASSERT_TRUE(platform::WriteProfileString(home_.Path() + "/loader.ini", g_szIniSection,
                                             g_szKeyPalmUser, name));
}

std::string InstallTest::StoredPalmUser() {
    return platform::ReadProfileString(home_.Path() + "/loader.ini", g_szIniSection,
                                       g_szKeyPalmUser, "<not stored>", 4096);
}

// Bypasses the window, so the Book is not marked changed by it; a test that needs the mark sets it
// itself.
void InstallTest::PutSong(const std::string& book, const std::string& title, const Bytes& song) {
    test::MakeDirs(home_ / book);
    ASSERT_TRUE(midi_test::WriteFileBytes(home_ / (book + "/" + title + ".mid"), song));
}

void InstallTest::OpenWindow(const std::string& book) {
    test::MakeDirs(home_ / book);
    const std::string ini = home_.Path() + "/loader.ini";
    // The Book and folder go into loader.ini before the window opens; the last check confirms that
    // it took the Book from there.
    ASSERT_TRUE(platform::WriteProfileString(ini, g_szIniSection, g_szKeyCurrentBook, book));
    ASSERT_TRUE(
        platform::WriteProfileString(ini, g_szIniSection, g_szKeyCurrentFolder, home_.Songs()));
    g_pMainDlg = &dlg_;  // the folder tree reaches the window through it while it opens
    host_.Open(dlg_);
    ASSERT_EQ(dlg_.m_strCurrentBook, book);
}

void InstallTest::AddSong(const std::string& title, const Bytes& song) {
    const std::string file = title + ".mid";
    ASSERT_TRUE(midi_test::WriteFileBytes(home_.Songs() + "/" + file, song));
    ASSERT_TRUE(dlg_.PressKey(ui::Key::F5));  // the new file shows in the available list
    const std::vector<std::string> files = test::Items(dlg_, IDC_FILELIST);
    auto it = std::find(files.begin(), files.end(), file);
    ASSERT_NE(it, files.end()) << file << " is not offered\n" << Describe();
    // The list is selected by position, so the third file listed is index 2.
    test::SelectItems(dlg_, IDC_FILELIST, {static_cast<int>(it - files.begin())});
    test::Click(dlg_, IDC_ADD);
    const std::vector<std::string> songs = test::Items(dlg_, IDC_SONGLIST);
    // The song list shows the title without the ".mid" that the file list carries.
    ASSERT_NE(std::find(songs.begin(), songs.end(), title), songs.end())
        << title << " was not added\n"
        << Describe();
}

void InstallTest::PressInstall() {
    test::Click(dlg_, IDC_INSTALL);
}

void InstallTest::PressInstallAndChoose(test::ScriptedHost::Script userDialog) {
    // Registered before the click, because the dialog runs while the click is handled.
    host_.OnDialog(IDD_USER, std::move(userDialog));
    PressInstall();
}

void InstallTest::ClickOk(ui::Dialog& d) {
    test::Click(d, ui::IDOK);
}

void InstallTest::ClickCancel(ui::Dialog& d) {
    test::Click(d, ui::IDCANCEL);
}

std::string InstallTest::SelectedUser(ui::Dialog& d) {
    auto* combo = dynamic_cast<ui::ComboBox*>(d.GetControl(IDC_USERCOMBO));
    // The marker tells a missing or different control from a selector with nothing chosen.
    return combo ? combo->SelectedText() : "<no selector>";
}

namespace {

bool IsQueueFolderOffer(const test::ScriptedHost::Box& box) {
    // rfind from position 0 is a prefix test. A failure box starting "Install of book" does not
    // match and stays visible to the tests.
    return box.text.rfind("Book '", 0) == 0 &&
           box.text.find("Open the folder of the queued files") != std::string::npos;
}

bool IsNoFileManager(const test::ScriptedHost::Box& box) {
    return box.text.rfind("The file manager could not be started.", 0) == 0;
}

}  // namespace

// Keeps the order shown, which tests rely on when they look at the last boxes.
std::vector<test::ScriptedHost::Box> InstallTest::InstallBoxes() const {
    std::vector<test::ScriptedHost::Box> boxes;
    for (const auto& box : host_.Boxes()) {
        if (!IsQueueFolderOffer(box) && !IsNoFileManager(box))
            boxes.push_back(box);
    }
    return boxes;
}

int InstallTest::QueueFolderOffers() const {
    return static_cast<int>(
        std::count_if(host_.Boxes().begin(), host_.Boxes().end(), IsQueueFolderOffer));
}

std::string InstallTest::BookFile(const std::string& book, const std::string& name) const {
    return home_ / (book + "/" + name);
}

std::string InstallTest::QueueOf(const std::string& user) const {
    return dataDir_ + "/" + user + "/install";
}

std::vector<std::string> InstallTest::Queued(const std::string& user) const {
    return test::QueuedNames(QueueOf(user));
}

bool InstallTest::IsChanged(const std::string& book) const {
    const auto& books = dlg_.ChangedBooks();
    return std::find(books.begin(), books.end(), book) != books.end();
}

bool InstallTest::InstallButtonIsGreen() const {
    // Both colours must match; a text colour of 0, 0, 0 would not count.
    return dlg_.m_installButton.FaceColor() == ui::RGB(0, 255, 0) &&
           dlg_.m_installButton.TextColor() == ui::RGB(1, 1, 1);
}

// Compares with the button's own stored defaults. This is not just the opposite of green: a button
// in some third colour fails both checks.
bool InstallTest::InstallButtonHasDefaultColours() const {
    const CColorButton& b = dlg_.m_installButton;
    return b.FaceColor() == b.m_clrDefFace && b.TextColor() == b.m_clrDefText &&
           b.DisabledColor() == b.m_clrDefDisabled && b.EdgeWidth() == b.m_nDefEdge;
}

std::string InstallTest::Describe() const {
    return host_.Describe() + test::DescribeTree(home_.Path()) + test::DescribeTree(dataDir_);
}

}  // namespace install_test
