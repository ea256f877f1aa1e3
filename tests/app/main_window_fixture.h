// The main window in a temporary home, driven through the scripted host. The working
// directory starts in the home's "songs" folder beside it, so that the folder tree opens there.
// A failing test prints the message boxes it saw and the files on disk.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"

namespace test {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Constructs the main window and runs its start-up.
    void OpenWindow();
    void CloseWindow();
    CMidiplayDlg& Dlg() { return *dlg_; }

    // A Book folder with songs, each given as name and bytes.
    void MakeBook(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& files = {});
    std::string IniPath() const { return home_ / "loader.ini"; }
    // A setting as stored, or "<absent>".
    std::string Setting(const std::string& key) const;
    void PutSetting(const std::string& key, const std::string& value);

    std::vector<std::string> Items(int id) { return test::Items(*dlg_, id); }
    std::vector<std::string> Songs() { return Items(1002); }
    std::vector<std::string> AvailableFiles() { return Items(1001); }
    std::string SizeText() { return TextOf(*dlg_, 1023); }
    std::string SelectedBook() { return Dlg().m_bookCombo.SelectedText(); }
    std::string WorkingDir() const;

    // The tree item of an absolute path, following the items shown (nullptr when the path is
    // not open in the tree).
    ui::TreeItem* TreeItemOf(const std::string& path);
    std::vector<std::string> ChildTexts(const ui::TreeItem* item) const;
    std::string SelectedFolder();

    TempHome home_;
    ScriptedHost host_;
    std::string startDir_;  // the working directory at start, as the system spells it

  private:
    std::unique_ptr<CMidiplayDlg> dlg_;
};

}  // namespace test
