// What the Install tests share: a temporary home with the main window open on one Book, our own
// install libraries (or a stand-in) pointed at a temporary data folder, a scripted host, and
// readers for what lands in a user's install queue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "hotsync/hotsync_fixture.h"
#include "resources/resource.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"

namespace install_test {

using midi_test::Bytes;
using midi_test::SongOfAtLeast;

// A song small enough for one record.
Bytes SmallSong();
// A song the splitter cuts into several chunks.
Bytes LargeSong();

// A database read back by the tests' own reader: the name field, type and creator, and the
// name of every record.
struct Database {
    std::string name;
    std::string type, creator;
    std::vector<std::string> recordNames;
    std::size_t size = 0;
};
// Reads the file, or fails the test and returns nothing.
std::optional<Database> ReadDatabase(const std::string& path);

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Our libraries, with one Palm user folder for each name.
    void UseOurLibraryWithUsers(const std::vector<std::string>& users);
    // A stand-in library of tests/hotsync ("full", "no_install_file", ...).
    void UseFakeLibrary(const std::string& fake);
    void StorePalmUser(const std::string& name);
    std::string StoredPalmUser();

    // Writes the song into the Book's folder (made when missing).
    void PutSong(const std::string& book, const std::string& title, const Bytes& song);
    // Opens the main window on `book`, with the songs folder selected in the tree.
    void OpenWindow(const std::string& book);
    // Adds a song to the current Book as a person does: the file appears in the songs folder,
    // F5 shows it, it is selected and "Add -->" pressed.
    void AddSong(const std::string& title, const Bytes& song);

    // Presses Install; `userDialog` answers the Choose Palm User dialog when it is expected to
    // open.
    void PressInstall();
    void PressInstallAndChoose(test::ScriptedHost::Script userDialog);
    static void ClickOk(ui::Dialog& d);
    static void ClickCancel(ui::Dialog& d);
    // The user selector's chosen entry, or "" when none is.
    static std::string SelectedUser(ui::Dialog& d);

    std::string BookFile(const std::string& book, const std::string& name) const;
    std::string QueueOf(const std::string& user) const;
    // The files waiting in the user's queue, hidden ones too.
    std::vector<std::string> Queued(const std::string& user) const;
    bool IsChanged(const std::string& book) const;
    bool InstallButtonIsGreen() const;
    bool InstallButtonHasDefaultColours() const;
    // The message boxes shown, without the offer to open the queue folder that follows a
    // successful install (and the answer to it: the tests have no file manager).
    std::vector<test::ScriptedHost::Box> InstallBoxes() const;
    // How many times that offer was made.
    int QueueFolderOffers() const;
    // The message boxes and the files, for failure messages.
    std::string Describe() const;

    test::TempHome home_;
    test::ScopedEnv env_;
    test::ScriptedHost host_;
    CMidiplayDlg dlg_;
    std::string dataDir_;
    std::string registryFile_;
    std::string tmpDir_;  // TMP: the work files of the conversions and the build
};

}  // namespace install_test
