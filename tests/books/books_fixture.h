// A main window opened on a temporary home, for the Book and song commands: the test lays out
// Books and source files, opens the window, acts, and checks disk, lists and message boxes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/midiplayDlg.h"
#include "resources/resource.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "ui/message_box.h"
#include "workspace/globals.h"
#include "workspace/settings.h"

namespace books_test {

inline constexpr const char* kTitle = "sorvane-loader";

// A message box as the test expects it: caption and text.
using BoxSeen = std::pair<std::string, std::string>;

class BooksTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::SetAppTitle(kTitle); }
    void TearDown() override {
        host_.Close(dlg_);
        g_pMainDlg = nullptr;
    }

    // A Book folder holding `files` (name and content); names may hold a sub-folder.
    void MakeBook(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
        test::MakeDirs(home_ / name);
        for (const auto& [file, bytes] : files) {
            std::string path = home_ / (name + "/" + file);
            test::MakeDirs(path.substr(0, path.rfind('/')));
            test::WriteFile(path, bytes);
        }
    }
    std::string Source(const std::string& name) const { return home_.Songs() + "/" + name; }

    // Opens the window on `book`, with the songs folder selected in the tree.
    void OpenWindow(const std::string& book = "Book1") {
        test::WriteFile(home_ / "loader.ini", "[Sorvane loader]\nCurrent Book Name=" + book +
                                                  "\nCurrent Folder=" + home_.Songs() + "\n");
        g_pMainDlg = &dlg_;
        host_.Open(dlg_);
    }

    std::vector<std::string> Songs() { return test::Items(dlg_, IDC_SONGLIST); }
    std::vector<std::string> Available() { return test::Items(dlg_, IDC_FILELIST); }
    std::vector<std::string> Selector() { return test::Items(dlg_, IDC_BOOKCOMBO); }
    std::string SizeText() { return test::TextOf(dlg_, IDC_BOOKSIZE); }
    std::vector<std::string> Changed() const { return dlg_.ChangedBooks(); }
    std::string SavedBook() { return workspace::ReadSettingString(g_szKeyCurrentBook, "", 260); }
    std::vector<BoxSeen> BoxesSeen() const {
        std::vector<BoxSeen> out;
        for (const auto& b : host_.Boxes()) out.emplace_back(b.caption, b.text);
        return out;
    }
    // What a failing check prints: the boxes shown and the files on disk.
    std::string Why() const { return "\n" + host_.Describe() + test::DescribeTree(home_.Path()); }

    // Selects songs of the song list by name, as a click would.
    void SelectSongs(const std::vector<std::string>& names) {
        std::vector<int> indices;
        std::vector<std::string> songs = Songs();
        for (const std::string& n : names) {
            for (int i = 0; i < static_cast<int>(songs.size()); ++i) {
                if (songs[i] == n)
                    indices.push_back(i);
            }
        }
        ASSERT_EQ(indices.size(), names.size()) << "songs missing from the list" << Why();
        test::SelectItems(dlg_, IDC_SONGLIST, indices);
    }
    // Selects files of the available list by name.
    void SelectFiles(const std::vector<std::string>& names) {
        std::vector<int> indices;
        std::vector<std::string> files = Available();
        for (const std::string& n : names) {
            for (int i = 0; i < static_cast<int>(files.size()); ++i) {
                if (files[i] == n)
                    indices.push_back(i);
            }
        }
        ASSERT_EQ(indices.size(), names.size()) << "files missing from the list" << Why();
        std::sort(indices.begin(), indices.end());
        test::SelectItems(dlg_, IDC_FILELIST, indices);
    }

    test::TempHome home_;
    test::ScriptedHost host_;
    CMidiplayDlg dlg_;
};

}  // namespace books_test
