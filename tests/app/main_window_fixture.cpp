/*
 * Runs the main window inside a temporary home for each test. SetUp moves the working directory
 * before a test opens the window, and TearDown closes whatever is still open. The lookup helpers
 * read the live dialog, so they need OpenWindow first, and tree items they return belong to the
 * tree.
 */
#include "main_window_fixture.h"

#include <iostream>

#include "platform/paths.h"
#include "platform/profile_file.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace test {

void MainWindowTest::SetUp() {
    ui::SetAppTitle("sorvane-loader");
    ASSERT_TRUE(platform::SetWorkingDir(home_.Songs()));
    // Read back after the change, so path comparisons use the spelling the system reports.
    startDir_ = WorkingDir();
}

void MainWindowTest::TearDown() {
    // The report is printed before the window closes, so closing cannot alter what it shows.
    if (HasFailure())
        std::cout << host_.Describe() << DescribeTree(home_.Path());
    CloseWindow();
}

void MainWindowTest::OpenWindow() {
    dlg_ = std::make_unique<CMidiplayDlg>();
    // Set before the host opens the dialog, so code run during start-up already finds the global
    // pointer.
    g_pMainDlg = dlg_.get();
    host_.Open(*dlg_);
}

void MainWindowTest::CloseWindow() {
    // The check lets a test close the window itself and TearDown call this again. The host closes
    // the dialog while the object still exists.
    if (dlg_)
        host_.Close(*dlg_);
    dlg_.reset();
    g_pMainDlg = nullptr;
}

void MainWindowTest::MakeBook(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& files) {
    MakeDirs(home_ / name);
    for (const auto& [file, bytes] : files) WriteFile(home_ / (name + "/" + file), bytes);
}

std::string MainWindowTest::Setting(const std::string& key) const {
    return platform::ReadProfileString(IniPath(), "Sorvane loader", key, "<absent>", 4096);
}

void MainWindowTest::PutSetting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::WriteProfileString(IniPath(), "Sorvane loader", key, value));
}

std::string MainWindowTest::WorkingDir() const {
    return platform::GetWorkingDir().value_or("<unknown>");
}

ui::TreeItem* MainWindowTest::TreeItemOf(const std::string& path) {
    CDirTreeCtrl& tree = dlg_->m_folderTree;
    ui::TreeItem* item = tree.FirstChild(nullptr);
    if (!item || path == "/")
        return item;
    // Walks one path part per round below the root item. For "/a/Music", start goes 1, 3, 9: the
    // first round finds "a", the second takes "Music" up to the end at 8, and 9 ends the loop.
    for (std::size_t start = 1; start < path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string name = path.substr(start, slash - start);
        ui::TreeItem* child = tree.FirstChild(item);
        while (child && child->text != name) child = tree.NextSibling(child);
        if (!child)
            return nullptr;
        item = child;
        start = slash + 1;
    }
    return item;
}

std::vector<std::string> MainWindowTest::ChildTexts(const ui::TreeItem* item) const {
    std::vector<std::string> out;
    for (const auto& c : item->children) out.push_back(c->text);
    return out;
}

std::string MainWindowTest::SelectedFolder() {
    ui::TreeItem* item = dlg_->m_folderTree.SelectedItem();
    return item ? dlg_->m_folderTree.GetItemPath(item) : "<none>";
}

}  // namespace test
