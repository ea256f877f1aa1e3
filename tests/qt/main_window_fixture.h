// The program's real main window on the Qt host, over a temporary home whose "songs" folder
// holds a.mid, B.SYX and c.txt.
#pragma once

#include <QListView>
#include <QStringList>
#include <string>

#include "app/midiplayDlg.h"
#include "platform/paths.h"
#include "qt_test_support.h"
#include "resources/templates.h"
#include "support/midi_builder.h"
#include "support/temp_home.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace qttest {

// A small format 0 song; `key` makes songs of different bytes.
inline void WriteSong(const std::string& path, int key = 60) {
    using namespace midi_test;
    ASSERT_TRUE(WriteFileBytes(
        path, MidiFile().Format(0).Add(Track().Note(0, 0x90, key, 100).EndOfTrack(96)).Build()));
}

class MainWindowQtTest : public QtHostTest {
  protected:
    test::TempHome home_;  // sets SORVANE_HOME first

    void SetUp() override {
        QtHostTest::SetUp();
        // Each test opens the window at its template's size.
        Host().SaveGeometry(kMainTemplate.id, {});
        ui::SetAppTitle("sorvane-loader");
        RegisterImages();
        WriteSong(home_.Songs() + "/a.mid");
        // A whole SysEx dump (General MIDI on), which adding wraps without a word.
        test::WriteFile(home_.Songs() + "/B.SYX", std::string("\xF0\x7E\x7F\x09\x01\xF7", 6));
        test::WriteFile(home_.Songs() + "/c.txt", "not a song");
        ASSERT_TRUE(platform::SetWorkingDir(home_.Songs()));
    }
};

}  // namespace qttest
