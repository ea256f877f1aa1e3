// The extras around the two song lists: a tooltip with the details of a song or an available
// file, and "Play" in their context menus, through a fake synthesizer on a temporary PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/midiplayDlg.h"
#include "platform/preview_player.h"
#include "resources/resource.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {

// Builds a format 1 file whose two tracks hold one note each, on different channels. The same
// bytes go into the Book and into the source folder, so the tips of the two lists can be compared
// directly.
std::string TwoTrackSong() {
    midi_test::Bytes bytes =
        midi_test::MidiFile()
            .Format(1)
            .Add(midi_test::Track().Note(0, 0x90, 60, 100).Note(96, 0x80, 60, 0).EndOfTrack())
            .Add(midi_test::Track().Note(0, 0x91, 64, 100).Note(192, 0x81, 64, 0).EndOfTrack())
            .Build();
    return std::string(bytes.begin(), bytes.end());
}

class SongExtrasTest : public testing::Test {
  protected:
    void SetUp() override {
        ui::SetAppTitle("sorvane-loader");
        bin_ = home_.Songs() + "/../bin";
        test::MakeDirs(bin_);
        // PATH holds nothing but this folder, so a synthesizer or pilot-xfer installed on the
        // machine running the tests is not found there.
        path_.Set("PATH", bin_);
        test::MakeDirs(home_ / "Book1");
        test::WriteFile(home_ / "Book1/Duet.MID", TwoTrackSong());
        test::WriteFile(home_.Songs() + "/Duet.mid", TwoTrackSong());
        // The length is passed because the bytes contain zeros: without it the string would stop
        // after "MThd". Nine bytes end inside the 14-byte header chunk, which makes the file
        // damaged.
        test::WriteFile(home_.Songs() + "/Broken.mid", std::string("MThd\0\0\0\6\0", 9));
        home_.WriteSettings("Book1");
    }

    // A "timidity" that writes its arguments to a file.
    std::string FakeTimidity() {
        std::string log = bin_ + "/played";
        // The script relies on the shell's own echo, as PATH has no other tools. echo ends its
        // output with a newline, which the Play test expects after the path.
        test::WriteFile(bin_ + "/timidity", "#!/bin/sh\necho \"$@\" > " + log + "\n");
        ::chmod((bin_ + "/timidity").c_str(), 0755);
        return log;
    }

    test::TempHome home_;
    test::ScriptedHost host_;
    std::string bin_;
    test::ScopedEnv path_;
};

TEST_F(SongExtrasTest, TipsShowTheDetailsOfSongsAndAvailableFiles) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    host_.Open(dlg);
    ASSERT_EQ(dlg.m_songList.Count(), 1);
    // Twenty characters cover the first line, its newline and the first letter of the next line;
    // the rest of the tip is not fixed here.
    EXPECT_EQ(dlg.m_songList.TipFor(0).substr(0, 20), "Format 1, 2 tracks\nD");
    int duet = dlg.m_fileList.FindExact("Duet.mid");
    int broken = dlg.m_fileList.FindExact("Broken.mid");
    ASSERT_GE(duet, 0);
    ASSERT_GE(broken, 0);
    EXPECT_EQ(dlg.m_fileList.TipFor(duet), dlg.m_songList.TipFor(0));
    EXPECT_EQ(dlg.m_fileList.TipFor(broken), "damaged");
    host_.Close(dlg);
    // The dialog is local to the test, so the global pointer must be cleared before it goes out of
    // scope.
    g_pMainDlg = nullptr;
}

TEST_F(SongExtrasTest, PlayHandsTheSongToTheSynthesizerWithoutWaiting) {
    std::string log = FakeTimidity();
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    host_.Open(dlg);
    ASSERT_EQ(dlg.m_songList.ContextActions().at(0).text, "Play");
    dlg.m_songList.UserContextAction(0, 0);
    // Play returns before the script has run, so the log is polled: at most 200 waits of 10 ms,
    // about two seconds, ending early once the file appears.
    for (int i = 0; i < 200 && !test::FileExists(log); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test::ReadFile(log), home_ / "Book1/Duet.MID\n");
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    host_.Close(dlg);
    g_pMainDlg = nullptr;
}

// What to install is advice; a synthesizer that would not start is a failure.
TEST_F(SongExtrasTest, WithoutASynthesizerPlaySaysWhatToInstallAndABrokenOneIsAnError) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    host_.Open(dlg);
    dlg.m_fileList.UserContextAction(dlg.m_fileList.FindExact("Duet.mid"), 0);
    // Executable, but its interpreter does not exist.
    test::WriteFile(bin_ + "/timidity", "#!/nonexistent/interpreter\n");
    ::chmod((bin_ + "/timidity").c_str(), 0755);
    dlg.m_fileList.UserContextAction(dlg.m_fileList.FindExact("Duet.mid"), 0);
    ASSERT_EQ(host_.Boxes().size(), 2u) << host_.Describe();
    EXPECT_EQ(host_.Boxes()[0].text, platform::kNoSynthesizerMessage);
    EXPECT_EQ(host_.Boxes()[0].caption, "sorvane-loader");
    EXPECT_EQ(host_.Boxes()[0].icon, ui::Icon::Information);
    EXPECT_EQ(host_.Boxes()[1].text, platform::kSynthesizerFailedMessage + bin_ + "/timidity");
    EXPECT_EQ(host_.Boxes()[1].icon, ui::Icon::Error);
    host_.Close(dlg);
    g_pMainDlg = nullptr;
}

// "HotSync Now" in the song list's menu can be chosen only while pilot-xfer is on PATH.
TEST_F(SongExtrasTest, HotSyncNowIsEnabledOnlyWithPilotXferOnPath) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    host_.Open(dlg);
    const auto& actions = dlg.m_songList.ContextActions();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[2].text, "HotSync Now");
    EXPECT_FALSE(dlg.m_songList.ContextActionEnabled(2));
    dlg.m_songList.UserContextAction(0, 2);  // a disabled entry does nothing
    EXPECT_TRUE(host_.DialogsRun().empty());
    test::WriteFile(bin_ + "/pilot-xfer", "#!/bin/sh\n");
    ::chmod((bin_ + "/pilot-xfer").c_str(), 0755);
    // The same open window now gives the other answer, so the condition is evaluated when asked
    // and not stored when the menu is built.
    EXPECT_TRUE(dlg.m_songList.ContextActionEnabled(2));
    EXPECT_TRUE(dlg.m_songList.ContextActionEnabled(0));  // Play has no condition
    host_.Close(dlg);
    g_pMainDlg = nullptr;
}

}  // namespace
