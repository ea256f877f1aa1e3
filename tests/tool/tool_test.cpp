// sorvane-tool as a script sees it: standard output, standard error and the exit status of
// the real executable.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "midi/song_details.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/temp_home.h"
#include "tool/command.h"
#include "version.h"

namespace {

using namespace midi_test;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ToolTest : public testing::Test {
  protected:
    // RunProgram names this folder as TMP and NoWorkFilesLeft() throws when it is missing, so it
    // has to exist before the first run.
    void SetUp() override { std::filesystem::create_directory(dir_ + "/tmp"); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the tool with TMP and the configuration folder in the test's folder; arguments are
    // quoted for the shell. Standard output goes to a file, or where `stdoutTo` says (a shell
    // redirection's target: "/dev/full", "&-").
    ToolRun Run(const std::vector<std::string>& args, const std::string& stdoutTo = "") {
        return RunProgram(SORVANE_TOOL, args, stdoutTo);
    }

    // Builds one shell line that changes into the test's folder, so that relative names resolve
    // there, and runs the program with both streams redirected. Single quotes carry spaces,
    // control characters and empty arguments through unchanged, but an argument must not hold a
    // single quote itself: it would end the quoting.
    ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& stdoutTo = "") {
        // SORVANE_REGISTRY_FILE is taken out so that a value set around the tests cannot steer the
        // tool. Other variables, such as the SORVANE_HOTSYNC_DIR one test sets, still reach it. A
        // run that hangs is ended after 60 seconds and shows up as status 124.
        std::string command = "cd '" + dir_ + "' && env -u SORVANE_REGISTRY_FILE TMP='" + dir_ +
                              "/tmp' XDG_CONFIG_HOME='" + dir_ + "/config' timeout 60 '" + program +
                              "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >" + (stdoutTo.empty() ? "'" + dir_ + "/stdout'" : stdoutTo) + " 2>'" + dir_ +
                   "/stderr'";
        // When stdoutTo sends the output elsewhere nothing writes this file, and the output of an
        // earlier run would be read below as this one's. Once removed it reads as an empty string.
        // The stderr file needs no such step, since its redirection empties it.
        std::filesystem::remove(dir_ + "/stdout");
        int raw = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status, from which the exit status has to be taken out. An
        // end by a signal has none, hence -1, which no exit status can be.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = test::ReadFile(dir_ + "/stdout");
        run.err = test::ReadFile(dir_ + "/stderr");
        return run;
    }

    bool NoWorkFilesLeft() const { return std::filesystem::is_empty(dir_ + "/tmp"); }

    test::TempDir folder_{"sorvane-tool"};
    // folder_ is declared first and so constructed first; in the other order Path() would be
    // called on an object not yet made.
    const std::string dir_ = folder_.Path();
};

// Several tests count on the offsets in these 57 bytes. The header takes 14; track 1 starts at 14
// with an 8-byte chunk header and 20 bytes of events (name 9, note 4, running-status note 3, end
// 4); track 2 starts at 42 with 8 and 7. In time the tracks interleave: notes at ticks 0 and 96,
// the program change at 48.
const Bytes kTwoTracks = MidiFile()
                             .Add(Track()
                                      .Meta(0, 0x03, "Piano")
                                      .Note(0, 0x90, 0x3C, 0x64)
                                      .Running(0x60, 0x3E, 0x64)
                                      .EndOfTrack(0))
                             .Add(Track().Program(0x30, 0xC0, 0x05).EndOfTrack(0))
                             .Build();

// A controller value of 192 in the second track.
const Bytes kHighValue =
    MidiFile().Add(Track().EndOfTrack()).Add(Track().Note(0, 0xB4, 10, 0xC0).EndOfTrack()).Build();

TEST_F(ToolTest, ConvertMergesWrapsAndCopies) {
    // In the merged row the program change at tick 48 falls between the notes, so the delta of
    // 0x60 splits into 0x30 and 0x30, and the second note, no longer in running status, gets its
    // 0x90 back. The track name is not carried over: 4 + 3 + 4 + 4 = 15 bytes. In the sysex row
    // the 04 after F0 counts 43 10 4C F7, and 7 + 4 = 11.
    struct Row {
        const char* name;
        const char* in;
        Bytes source;
        Bytes expected;
        const char* out;  // standard output
    } rows[] = {
        {"format 1 merged", "song.mid", kTwoTracks,
         Cat({Ascii("MThd"), Be32(6), Hex("0000 0001 0060"), Ascii("MTrk"), Be32(15),
              Hex("00 90 3C 64  30 C0 05  30 90 3E 64  00 FF 2F 00")}),
         ""},
        {"one track written from the source", "solo.mid",
         Cat({Ascii("MThd"), Be32(6), Hex("0001 0001 0060"), Ascii("MTrk"), Be32(13),
              Hex("00 FF 03 01 41  00 90 3C 64  00 FF 2F 00")}),
         Cat({Ascii("MThd"), Be32(6), Hex("0000 0001 0060"), Ascii("MTrk"), Be32(13),
              Hex("00 FF 03 01 41  00 90 3C 64  00 FF 2F 00")}),
         ""},
        {"sysex wrapped, any case", "dump.SyX", Hex("F0 43 10 4C F7"),
         Cat({Ascii("MThd"), Be32(6), Hex("0000 0001 0060"), Ascii("MTrk"), Be32(11),
              Hex("00 F0 04 43 10 4C F7  00 FF 2F 00")}),
         ""},
        {"format 0 copied unchanged", "zero.mid",
         MidiFile().Format(0).Add(Track().EndOfTrack()).Build(),
         MidiFile().Format(0).Add(Track().EndOfTrack()).Build(), "File is not type 1. Type: 0\n"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path(row.in), row.source));
        // convert does not replace an existing file, so the output of the row before would make
        // this one fail.
        std::filesystem::remove(Path("out.mid"));
        ToolRun run = Run({"convert", row.in, "out.mid"});
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        EXPECT_EQ(run.err, "") << row.name;
        EXPECT_EQ(run.out, row.out) << row.name;
        auto out = ReadFileBytes(Path("out.mid"));
        ASSERT_TRUE(out) << row.name;
        // Compared as hex text so that a failure prints bytes that can be read against the rows
        // above.
        EXPECT_EQ(ToHex(*out), ToHex(row.expected)) << row.name;
        EXPECT_TRUE(NoWorkFilesLeft()) << row.name;
    }
}

// Damage that still leaves something to convert is told on standard error but is no failure: the
// status is 0 and the output is there.
TEST_F(ToolTest, ConvertSaysWhatADamagedFileLostAndSucceeds) {
    struct Row {
        const char* in;
        // With 5 of the 57 bytes gone, track 2 ends after 30 C0, a program change without its
        // program number: that is the one event cut. In the dump the leading 00 lies outside a
        // message, F0 43 F7 is whole, and F0 10 lacks its closing F7.
        Bytes source;
        std::string err;
    } rows[] = {
        {"cut.mid", Bytes(kTwoTracks.begin(), kTwoTracks.end() - 5),
         "sorvane-tool convert: 'cut.mid' is damaged: 1 event cut at the end of track 2\n"},
        {"dump.syx", Hex("00 F0 43 F7 F0 10"),
         "sorvane-tool convert: 'dump.syx' is damaged: 1 byte outside messages dropped; 1 message "
         "cut at the end\n"},
        // Kept as it is, but no MIDI file holds it.
        {"high.mid", kHighValue,
         "sorvane-tool convert: 'high.mid' is damaged: track 2: 1 event with a data byte of 0x80 "
         "or more\n"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path(row.in), row.source));
        std::filesystem::remove(Path("out.mid"));
        ToolRun run = Run({"convert", row.in, "out.mid"});
        EXPECT_EQ(run.status, 0) << row.in;
        EXPECT_EQ(run.err, row.err);
        EXPECT_TRUE(std::filesystem::exists(Path("out.mid"))) << row.in;
    }
}

// Status 2 stands for a command line that cannot be taken, 1 for a conversion that was tried and
// failed.
TEST_F(ToolTest, ConvertFailuresGiveOneLineAndNoOutput) {
    ASSERT_TRUE(WriteFileBytes(Path("song.mid"), kTwoTracks));
    // 30 bytes hold the 14-byte header, the 8-byte chunk header and 8 of the 9 bytes of the name
    // event, so not one event is whole. The message names that event by its offset, 14 + 8 = 22.
    ASSERT_TRUE(
        WriteFileBytes(Path("cut.mid"), Bytes(kTwoTracks.begin(), kTwoTracks.begin() + 30)));
    ASSERT_TRUE(WriteFileBytes(Path("none.mid"), MidiFile().TrackCount(0).Build()));
    ASSERT_TRUE(WriteFileBytes(Path("taken.mid"), Ascii("already here")));
    // Only regular files are songs: a FIFO would block the conversion for ever, a link to an
    // endless device fill the disk.
    ASSERT_EQ(::mkfifo(Path("fifo.mid").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("zero.mid"));
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {{"convert", "song.mid"},
         2,
         "sorvane-tool convert: OUT is missing (usage: sorvane-tool convert IN OUT)\n"},
        {{"convert", "missing.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'missing.mid' could not be converted: it cannot be opened (No such "
         "file or directory)\n"},
        // A typed name is shown with its control characters escaped.
        {{"convert", "missing\x1b[2J.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'missing\\x1b[2J.mid' could not be converted: it cannot be opened "
         "(No such file or directory)\n"},
        {{"convert", "fifo.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'fifo.mid' could not be converted: it is a FIFO, not a file\n"},
        {{"convert", "zero.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'zero.mid' could not be converted: it is a device, not a file\n"},
        {{"convert", "song.mid", "taken.mid"},
         1,
         "sorvane-tool convert: 'taken.mid' already exists; it is not replaced\n"},
        {{"convert", "cut.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'cut.mid' could not be converted: it is damaged: track 1: ends "
         "inside the event at offset 22; length 20 runs past the end\n"},
        {{"convert", "none.mid", "out.mid"},
         1,
         "sorvane-tool convert: 'none.mid' could not be converted: its header declares no "
         "track\n"},
        {{"convert", "song.mid", "nowhere/out.mid"},
         1,
         "sorvane-tool convert: could not write 'nowhere/out.mid': No such file or directory\n"},
    };
    for (const Row& row : rows) {
        ToolRun run = Run(row.args);
        EXPECT_EQ(run.status, row.status) << row.args[1];
        EXPECT_EQ(run.err, row.err);
        // Checked after each row, as an out.mid left by one would also change the next one's
        // message to "already exists".
        EXPECT_FALSE(std::filesystem::exists(Path("out.mid"))) << row.args[1];
        EXPECT_TRUE(NoWorkFilesLeft()) << row.args[1];
    }
    // The refusal must have left the file's bytes alone, not just printed its message.
    EXPECT_EQ(ReadFileBytes(Path("taken.mid")), Ascii("already here"));
}

// Ctrl-C in a long conversion: it stops, says so, and leaves nothing. The song is near the
// largest a source may be, 16,000 tracks of 600 notes, the last with a text event spanning
// 2^32 ticks, where a pass of the merge may wrap: some of a second of work on a fast machine,
// interrupted after a tenth of one.
TEST_F(ToolTest, ConvertStopsOnCtrlCAndLeavesNothing) {
    Track notes;
    // Each copy of this track has a note at every tick from 1 to 600, so the merge has thousands
    // of events due at the same time. A track takes 600 * 4 + 4 + 8 = 2,412 bytes, and the 15,999
    // copies about 38.6 million; the track added after them is the 16,000th.
    for (int i = 0; i < 600; ++i) notes.Note(1, 0x91, 60, 100);
    notes.EndOfTrack();
    MidiFile file;
    for (int t = 1; t < 16000; ++t) file.Add(notes);
    // The five delta bytes 8F FF FF FF 7F carry 15 * 2^28 + 2^28 - 1 = 2^32 - 1 ticks, and FF 01
    // 00 is an empty text event. The note one tick later is then at 2^32, the first time that 32
    // bits cannot hold.
    file.Add(Track()
                 .Note(0, 0x90, 60, 100)
                 .Raw(Hex("8F FF FF FF 7F FF 01 00"))
                 .Running(1, 62, 100)
                 .EndOfTrack());
    ASSERT_TRUE(WriteFileBytes(Path("long.mid"), file.Build()));
    // Run() is not used, as here the signal has to come from timeout after a tenth of a second.
    // --preserve-status hands on the tool's own status in place of timeout's 124.
    const std::string command = "cd '" + dir_ + "' && timeout --preserve-status -s INT 0.1 '" +
                                SORVANE_TOOL "' convert long.mid out.mid 2>stderr";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // 130 is 128 + 2, the number of SIGINT. A tool simply killed by the signal would give the same
    // number here; the message checked next shows that it ended by its own doing.
    EXPECT_EQ(WEXITSTATUS(raw), 130);
    EXPECT_EQ(test::ReadFile(Path("stderr")),
              "sorvane-tool convert: interrupted: 'out.mid' was not written\n");
    // The whole folder is listed so that a partial file under another name is caught too. "stderr"
    // comes from the redirection above and "tmp" from SetUp; there is no "stdout" because Run()
    // was not used.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"long.mid", "stderr", "tmp"}));
}

TEST_F(ToolTest, InspectPrintsHeaderTracksAndEvents) {
    ASSERT_TRUE(WriteFileBytes(Path("song.mid"), kTwoTracks));
    ToolRun run = Run({"inspect", "song.mid"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The time column adds up the deltas of its own track from 0, so 0x60 gives 96 in track 1 and
    // 0x30 gives 48 in track 2. Track 2's offset is 14 + 8 + 20 = 42. The bytes column leaves the
    // delta out, and the running-status note shows just its two data bytes.
    EXPECT_EQ(run.out,
              "song.mid: 57 bytes\n"
              "header: MThd, length 6, format 1, 2 tracks, division 96 ticks per quarter note\n"
              "track 1: MTrk at offset 14, length 20, 4 events\n"
              "     delta       time  event                                        bytes\n"
              "         0          0  Track Name \"Piano\"                           FF 03 05 50 "
              "69 61 6E 6F\n"
              "         0          0  Note On ch 1 key 60 vel 100                  90 3C 64\n"
              "        96         96  Note On ch 1 key 62 vel 100 (running status) 3E 64\n"
              "         0         96  End of Track                                 FF 2F 00\n"
              "track 2: MTrk at offset 42, length 7, 2 events\n"
              "     delta       time  event                                        bytes\n"
              "        48         48  Program Change ch 1 program 5                C0 05\n"
              "         0         48  End of Track                                 FF 2F 00\n");
}

TEST_F(ToolTest, InspectFailures) {
    // Of the 55 bytes left, 50 to 52 are track 2's whole program change, and 53 and 54 the first
    // two bytes of its end event. So the message names offset 53, and the program change can still
    // be printed, as checked at the end of this test.
    ASSERT_TRUE(WriteFileBytes(Path("cut.mid"), Bytes(kTwoTracks.begin(), kTwoTracks.end() - 2)));
    ASSERT_TRUE(WriteFileBytes(Path("notes.txt"), Ascii("hello")));
    // A text event whose length has five bytes.
    ASSERT_TRUE(WriteFileBytes(
        Path("long.mid"),
        MidiFile().Add(Track().Raw(Hex("00 FF 01 81 80 80 80 00")).EndOfTrack()).Build()));
    // Track 1 takes 8 + 4 bytes after the 14-byte header, so track 2 starts at 26 and its first
    // event at 34, the offset in the message.
    ASSERT_TRUE(WriteFileBytes(Path("high.mid"), kHighValue));
    // Three chunks as the header says, but one of them is no track: the file's reading takes it
    // as a chunk of another kind, the merge misses a track.
    ASSERT_TRUE(WriteFileBytes(Path("other.mid"), MidiFile()
                                                      .TrackCount(3)
                                                      .Add(Track().EndOfTrack())
                                                      .Raw(Cat({Ascii("XTRA"), Be32(0)}))
                                                      .Add(Track().EndOfTrack())
                                                      .Build()));
    std::filesystem::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("pipe.mid").c_str(), 0600), 0);  // opened to read, it would wait
    ASSERT_EQ(::mkfifo(Path("pipe.pdb").c_str(), 0600), 0);
    // Files beyond what a song or a database can be, sparse so that they cost nothing.
    ASSERT_TRUE(WriteFileBytes(Path("huge.mid"), Ascii("MThd")));
    // One byte over the limit: 64 << 20 is 67,108,864.
    std::filesystem::resize_file(Path("huge.mid"), (std::uintmax_t{64} << 20) + 1);
    // 78 bytes is the size of a Palm database header. It is left zero but for the eight bytes at
    // offset 60, where the type and the creator stand, four bytes each.
    Bytes header(78);
    std::copy_n("smfrQRZ7", 8, header.begin() + 60);
    ASSERT_TRUE(WriteFileBytes(Path("huge.pdb"), header));
    std::filesystem::resize_file(Path("huge.pdb"), (std::uintmax_t{512} << 20) + 1);
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {{"inspect"},
         2,
         "sorvane-tool inspect: FILE is missing (usage: sorvane-tool inspect FILE)\n"},
        {{"inspect", "huge.mid"},
         1,
         "sorvane-tool inspect: 'huge.mid' is larger than 64 MB, too large for a song\n"},
        {{"inspect", "huge.pdb"}, 1, "sorvane-tool inspect: 'huge.pdb' is larger than 512 MB\n"},
        {{"inspect", "missing.mid"},
         1,
         "sorvane-tool inspect: 'missing.mid' cannot be read: it cannot be opened (No such file or "
         "directory)\n"},
        {{"inspect", "folder"},
         1,
         "sorvane-tool inspect: 'folder' cannot be read: it is a folder\n"},
        {{"inspect", "pipe.mid"},
         1,
         "sorvane-tool inspect: 'pipe.mid' cannot be read: it is a FIFO, not a file\n"},
        {{"inspect", "pipe.pdb"},
         1,
         "sorvane-tool inspect: 'pipe.pdb' cannot be read: it is a FIFO, not a file\n"},
        {{"inspect", "notes.txt"},
         1,
         "sorvane-tool inspect: 'notes.txt' is of no kind this tool knows (a MIDI file starts "
         "with \"MThd\")\n"},
        {{"inspect", "cut.mid"},
         1,
         "sorvane-tool inspect: 'cut.mid' is damaged: track 2: ends inside the event at offset "
         "53; length 7 runs past the end\n"},
        {{"inspect", "long.mid"},
         1,
         "sorvane-tool inspect: 'long.mid' is damaged: track 1: a length longer than 4 bytes in "
         "the event at offset 22\n"},
        {{"inspect", "high.mid"},
         1,
         "sorvane-tool inspect: 'high.mid' is damaged: track 2: a data byte of 0x80 or more in "
         "the event at offset 34\n"},
        {{"inspect", "other.mid"},
         1,
         "sorvane-tool inspect: 'other.mid' is damaged: 1 of 3 tracks missing\n"},
    };
    // A FIFO row that waited for a writer would be ended by RunProgram's time limit and fail here
    // with status 124, not hold up the tests.
    for (const Row& row : rows) {
        ToolRun run = Run(row.args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(run.err, row.err);
    }
    // What could be read is still shown, damage and all.
    EXPECT_NE(Run({"inspect", "cut.mid"}).out.find("Program Change ch 1 program 5"),
              std::string::npos);
    // The low half of 0xB4 is 4, shown as channel 5 because channels count from 1; 0xC0 is the
    // 192.
    EXPECT_NE(Run({"inspect", "high.mid"})
                  .out.find("Control Change ch 5 controller 10 value 192 (damaged: a data byte "
                            "of 0x80 or more)"),
              std::string::npos);
}

// A delta time of five bytes is more than a variable-length quantity may have: the song's
// tooltip calls the file damaged, and inspect says so too, naming where; convert, which merges
// or copies it all the same, says it is damaged.
TEST_F(ToolTest, AFiveByteDeltaTimeIsDamageInTheTooltipConvertAndInspect) {
    // 81 80 80 80 00 is one delta of five bytes and stands for 2^28 ticks, one more than four
    // bytes can hold. The 80 3C 00 after it releases the note.
    const Track longDelta =
        Track().Note(0, 0x90, 0x3C, 0x64).Raw(Hex("81 80 80 80 00 80 3C 00")).EndOfTrack(0);
    // A format 0 file goes through convert's copying, and the two-track format 1 file written next
    // through its merging, so both meet the same damage.
    ASSERT_TRUE(WriteFileBytes(Path("long.mid"), MidiFile().Format(0).Add(longDelta).Build()));
    ASSERT_TRUE(WriteFileBytes(Path("long1.mid"),
                               MidiFile().Add(Track().EndOfTrack()).Add(longDelta).Build()));
    EXPECT_EQ(midi::DescribeSongFile(Path("long.mid")), midi::kDamagedDetails);
    ToolRun run = Run({"inspect", "long.mid"});
    EXPECT_EQ(run.status, 1);
    // Reading stops at the bad delta: the note before it is counted and listed, while the release
    // and the end of the track behind it are not.
    EXPECT_EQ(run.out,
              "long.mid: 38 bytes\n"
              "header: MThd, length 6, format 0, 1 track, division 96 ticks per quarter note\n"
              "track 1: MTrk at offset 14, length 16, 1 events\n"
              "     delta       time  event                                        bytes\n"
              "         0          0  Note On ch 1 key 60 vel 100                  90 3C 64\n"
              "  problem: a delta time longer than 4 bytes at offset 26\n");
    EXPECT_EQ(run.err,
              "sorvane-tool inspect: 'long.mid' is damaged: track 1: a delta time longer than 4 "
              "bytes at offset 26\n");
    // The same delta lies at 14 + 8 + 4 = 26 in the first file, and at 26 + 8 + 4 = 38 in the
    // second, whose first track is just a 4-byte end event.
    struct Row {
        const char* in;
        std::string inspected;  // inspect's line
        std::string converted;  // convert's line
    } rows[] = {
        {"long.mid", "track 1: a delta time longer than 4 bytes at offset 26",
         "copied as it is: track 1: a delta time longer than 4 bytes at offset 26"},
        {"long1.mid", "track 2: a delta time longer than 4 bytes at offset 38",
         "track 2: 1 event with a delta time or length longer than 4 bytes"},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(Path("out.mid"));
        const std::string in = row.in;
        EXPECT_EQ(Run({"inspect", in}).err,
                  "sorvane-tool inspect: '" + in + "' is damaged: " + row.inspected + "\n");
        ToolRun converted = Run({"convert", in, "out.mid"});
        EXPECT_EQ(converted.status, 0) << in;
        EXPECT_EQ(converted.err,
                  "sorvane-tool convert: '" + in + "' is damaged: " + row.converted + "\n");
    }
}

// A step that fails says so, and the build adds its own message: both on one line, the
// build's message first.
TEST_F(ToolTest, BuildFailureIsOneLine) {
    // A folder named like a song is on the song list but holds no song for the database.
    std::filesystem::create_directories(Path("Jazz/tune.mid"));
    ToolRun run = Run({"build", "Jazz"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ERROR: Failed to create Midi Song Files database during Install. No *.mid files "
              "found\n");
}

// A hidden file is no song of the Book: it gets no record (its record name would be empty).
TEST_F(ToolTest, BuildLeavesHiddenFilesOut) {
    const Bytes song = MidiFile().Format(0).Add(Track().EndOfTrack()).Build();
    std::filesystem::create_directories(Path("Jazz"));
    // All three files hold the same valid song, so that nothing but the name can keep two of them
    // out.
    for (const char* name : {"tune.mid", ".tune.mid", ".mid"})
        ASSERT_TRUE(WriteFileBytes(Path("Jazz/") + name, song));
    ToolRun run = Run({"build", "Jazz"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The search starts at "/Jazz" because the folder above it has a random name. The colon before
    // the count and the comma after the word rule out "11 record" and "2 records".
    EXPECT_NE(run.out.find("/Jazz/Jazz.pdb: 1 record, "), std::string::npos) << run.out;
}

// VersionAndHelpGoToStandardOutput goes through this list, so a new command's help is checked
// there once it is named here.
const char* const kCommands[] = {"build",   "convert", "extract", "hotsync", "inspect",
                                 "install", "targets", "users",   "help"};

// Help that was asked for is the run's output: standard output and status 0. The same text shown
// because no command was given goes to standard error with status 2, as UsageErrorsSayWhatIsWrong
// checks.
TEST_F(ToolTest, VersionAndHelpGoToStandardOutput) {
    const std::string version = std::string("sorvane-tool ") + kProgramVersion + "\n";
    for (const char* option : {"--version", "-V"}) {
        ToolRun run = Run({option});
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out, version) << option;
        EXPECT_EQ(run.err, "") << option;
    }

    // The main help names every command and every option.
    ToolRun help = Run({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"build BOOKDIR", "convert IN OUT", "extract SONGS.pdb", "inspect FILE",
                             "install BOOKDIR --user NAME", "users [--add NAME]",
                             "targets [--add|--remove KIND FOLDER]", "--port PORT",
                             "--timeout SECONDS", "help [COMMAND]", "--help", "--version", "--"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word << " in\n" << help.out;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help", "--help"}}) {
        SCOPED_TRACE(args[0]);
        ToolRun run = Run(args);
        EXPECT_EQ(run.status, 0);
        // "--help" and "-h" alone give the main help, while "help --help" gives the help command's
        // own page, the same as "help help".
        EXPECT_EQ(run.out, args.size() == 1 ? help.out : Run({"help", "help"}).out);
    }

    // Each command's help, however it is asked for: after the command (even after its other
    // arguments, and in place of a value-less option's), or through help.
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        ToolRun asked = Run({"help", command});
        EXPECT_EQ(asked.status, 0);
        EXPECT_EQ(asked.err, "");
        // Searching backwards from position 0 can match at the very start and nowhere else, so the
        // page has to begin with its usage line.
        EXPECT_EQ(asked.out.rfind(std::string("usage: sorvane-tool ") + command, 0), 0u)
            << asked.out;
        // A request for help wins over the other arguments: "x" is no folder, file or command
        // here, yet the page is printed with status 0 and no complaint.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {command, "--help"}, {command, "-h"}, {"--help", command}, {command, "x", "-h"}}) {
            ToolRun run = Run(args);
            EXPECT_EQ(run.status, 0) << args[1];
            EXPECT_EQ(run.out, asked.out) << args[1];
            EXPECT_EQ(run.err, "") << args[1];
        }
    }
    // Two pages are held in full, one with options that take values and one with an argument,
    // which fixes the layout of both sections.
    EXPECT_EQ(Run({"hotsync", "--help"}).out,
              "usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]\n"
              "\n"
              "send a Palm user's queued files to a connected handheld now, through pilot-link\n"
              "\n"
              "options:\n"
              "  --user NAME        the Palm user whose queued files are sent, as\n"
              "                     'sorvane-tool users' lists it\n"
              "  --port PORT        pilot-link's port: net:any, net:any:PORT, net:127.0.0.1, a\n"
              "                     serial device such as /dev/ttyUSB0, or usb: (without it,\n"
              "                     $PILOTPORT)\n"
              "  --timeout SECONDS  how long each step waits for the handheld, 1..3600\n"
              "                     (without it, 120)\n"
              "  -h, --help         print this help\n");
    EXPECT_EQ(Run({"build", "--help"}).out,
              "usage: sorvane-tool build BOOKDIR\n"
              "\n"
              "build a Book's song and Big Chunks databases in its folder, as Install does\n"
              "\n"
              "arguments:\n"
              "  BOOKDIR  a Book's folder; the folder above it is taken as the home folder\n"
              "\n"
              "options:\n"
              "  -h, --help  print this help\n");
}

// A command line the command cannot take: status 2 and one line saying what is wrong, with
// the command's usage.
TEST_F(ToolTest, UsageErrorsSayWhatIsWrong) {
    const std::string hotsync =
        " (usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS])\n";
    const std::string targets = " (usage: sorvane-tool targets [--add|--remove KIND FOLDER])\n";
    // The timeouts 0 and 3601 lie just outside the range on either side, and "12s" must not pass
    // as 12. "--user a --user=b" counts as twice although the two are written differently, and
    // "--use" is not taken as short for "--user". An unknown option is quoted up to its "=", with
    // control characters escaped.
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"hotsync", "--user", "Alice", "--timeout", "0"},
         "sorvane-tool hotsync: --timeout takes a number of seconds in 1..3600, not '0'" + hotsync},
        {{"hotsync", "--user=Alice", "--timeout=3601"},
         "sorvane-tool hotsync: --timeout takes a number of seconds in 1..3600, not '3601'" +
             hotsync},
        {{"hotsync", "--timeout", "12s", "--user", "Alice"},
         "sorvane-tool hotsync: --timeout takes a number of seconds in 1..3600, not '12s'" +
             hotsync},
        // Refused before pilot-link is looked for.
        {{"hotsync", "--user", "Alice", "--port", "net:any:x"},
         "sorvane-tool hotsync: --port: 'net:any:x' names no port number: use net:any:PORT, as "
         "net:any:14238" +
             hotsync},
        {{"hotsync", "--port", "usb:"}, "sorvane-tool hotsync: --user NAME is missing" + hotsync},
        {{"hotsync", "--user"}, "sorvane-tool hotsync: --user needs a NAME" + hotsync},
        {{"hotsync", "--user="},
         "sorvane-tool hotsync: --user needs a NAME, not an empty one" + hotsync},
        {{"hotsync", "--user", "a", "--user=b"},
         "sorvane-tool hotsync: --user is given twice" + hotsync},
        {{"hotsync", "--use", "Alice"}, "sorvane-tool hotsync: unknown option '--use'" + hotsync},
        {{"convert", "-a.mid", "b.mid"},
         "sorvane-tool convert: unknown option '-a.mid' (usage: sorvane-tool convert IN OUT)\n"},
        {{"convert", "--\x1b[2J=x", "a", "b"},
         "sorvane-tool convert: unknown option '--\\x1b[2J' (usage: sorvane-tool convert IN "
         "OUT)\n"},
        {{"extract", "a.pdb", "b.pdb", "c", "d"},
         "sorvane-tool extract: unexpected argument 'd' (usage: sorvane-tool extract SONGS.pdb "
         "[BIGCHUNKS.pdb] OUTDIR)\n"},
        {{"extract"},
         "sorvane-tool extract: SONGS.pdb is missing (usage: sorvane-tool extract SONGS.pdb "
         "[BIGCHUNKS.pdb] OUTDIR)\n"},
        {{"build", "--help=yes"},
         "sorvane-tool build: --help takes no value (usage: sorvane-tool build BOOKDIR)\n"},
        {{"build", "-h=3"},
         "sorvane-tool build: -h takes no value (usage: sorvane-tool build BOOKDIR)\n"},
        {{"targets", "--add", "palm-home", "/x"},
         "sorvane-tool targets: KIND is jpilot-home or pose-autoload, not 'palm-home'" + targets},
        {{"targets", "--add=jpilot-home", "--remove=jpilot-home", "/x"},
         "sorvane-tool targets: --add and --remove cannot be given together" + targets},
        {{"targets", "--remove", "pose-autoload"},
         "sorvane-tool targets: FOLDER is missing" + targets},
        {{"targets", "/x"}, "sorvane-tool targets: unexpected argument '/x'" + targets},
        {{"help", "build", "convert"},
         "sorvane-tool help: unexpected argument 'convert' (usage: sorvane-tool help "
         "[COMMAND])\n"},
        {{"help", "frobnicate"},
         "sorvane-tool: unknown command 'frobnicate' (try 'sorvane-tool help')\n"},
        {{"frobnicate"}, "sorvane-tool: unknown command 'frobnicate' (try 'sorvane-tool help')\n"},
    };
    for (const Row& row : rows) {
        ToolRun run = Run(row.args);
        EXPECT_EQ(run.status, 2) << row.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.err);
    }
    // With no arguments there is no single mistake to name, so the main help is the message.
    ToolRun none = Run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, Run({"help"}).out);
}

TEST_F(ToolTest, OptionValuesComeEitherWayAndDoubleDashEndsTheOptions) {
    ASSERT_TRUE(WriteFileBytes(Path("-a.mid"), kTwoTracks));
    // Without the "--" the first name would be refused as an unknown option, as the "-a.mid" row
    // in UsageErrorsSayWhatIsWrong shows.
    ToolRun converted = Run({"convert", "--", "-a.mid", "-b.mid"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(std::filesystem::exists(Path("-b.mid")));

    std::filesystem::create_directory(Path("-pose"));
    // The folder is given as a relative name but kept with its full path, so the entry does not
    // depend on where the tool is started later. The list lands in the test's folder because
    // RunProgram sets XDG_CONFIG_HOME.
    const std::string line = "pose-autoload=" + Path("-pose") + "\n";
    ToolRun added = Run({"targets", "--add=pose-autoload", "--", "-pose"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "added " + line);
    EXPECT_EQ(test::ReadFile(Path("config/sorvane-loader/hotsync-targets.conf")), line);
    // An option after its argument; a value that starts with "-" is still the option's.
    ToolRun removed = Run({"targets", "./-pose", "--remove", "pose-autoload"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    // "./-pose" finds the entry added as "-pose", as both come to the same full path. The "./"
    // also keeps the name from being read as an option.
    EXPECT_EQ(removed.out, "removed " + line);
    // "-pose" is taken as the value of --add, so the complaint is about the KIND and not about an
    // unknown option.
    EXPECT_EQ(Run({"targets", "--add", "-pose", "x"}).err,
              "sorvane-tool targets: KIND is jpilot-home or pose-autoload, not '-pose' (usage: "
              "sorvane-tool targets [--add|--remove KIND FOLDER])\n");
}

// A usage line is written by hand beside its command's table: it names each option and argument
// the table holds.
TEST(ToolSyntaxTest, EachSynopsisNamesItsOptionsAndArguments) {
    // The tables are read directly and no tool is started. The list is kept by hand: a new
    // command's table is checked once it is added here.
    for (const tool::Syntax* syntax :
         {&kBuildSyntax, &kConvertSyntax, &kExtractSyntax, &kHotSyncSyntax, &kInspectSyntax,
          &kInstallSyntax, &kTargetsSyntax, &kUsersSyntax}) {
        for (const tool::Option& option : syntax->options)
            EXPECT_NE(syntax->synopsis.find(option.name), std::string_view::npos)
                << syntax->command << ": " << option.name;
        for (const tool::Operand& operand : syntax->operands)
            EXPECT_NE(syntax->synopsis.find(operand.name), std::string_view::npos)
                << syntax->command << ": " << operand.name;
    }
}

// Standard output is checked when the tool ends, as coreutils' tools check it: a write that
// failed fails the run with the system's reason, whatever the command.
TEST_F(ToolTest, AFailedWriteToStandardOutputFailsTheRun) {
    ASSERT_TRUE(WriteFileBytes(Path("song.mid"), kTwoTracks));
    ASSERT_TRUE(WriteFileBytes(Path("cut.mid"), Bytes(kTwoTracks.begin(), kTwoTracks.end() - 2)));
    // Queue users whose list is longer than the stream's buffer: it is written out while the
    // command prints, not at the end.
    test::ScopedEnv data("SORVANE_HOTSYNC_DIR", Path("data"));
    // Each folder in the data folder is a user. A name has 27 characters before its number, and
    // the numbers 0 to 409 add 10 + 180 + 930 digits, so the names alone come to 410 * 27 + 1,120
    // = 12,190 characters.
    for (int i = 0; i < 410; ++i)
        std::filesystem::create_directories(
            Path("data/A Palm user of a long name " + std::to_string(i)));
    // With a shorter list the "users" row would fail at the final write, as the help rows do, and
    // a failure in the middle of the printing would go untested.
    ASSERT_GT(Run({"users"}).out.size(), 8192u);
    // /dev/full refuses each write for lack of space, and "&-" becomes ">&-", which starts the
    // tool with its standard output closed. In the "cut.mid" row the command and the write both
    // fail, and the damage is the one reported. For "--version" no command is named before "write
    // error", as none was given.
    struct Row {
        std::vector<std::string> args;
        std::string stdoutTo;
        int status;
        std::string err;
    } rows[] = {
        {{"users"}, "/dev/full", 1, "sorvane-tool users: write error: No space left on device\n"},
        // A command that failed says why, on one line, and keeps its status.
        {{"inspect", "cut.mid"},
         "/dev/full",
         1,
         "sorvane-tool inspect: 'cut.mid' is damaged: track 2: ends inside the event at offset "
         "53; length 7 runs past the end\n"},
        {{"help"}, "/dev/full", 1, "sorvane-tool help: write error: No space left on device\n"},
        {{"--version"}, "/dev/full", 1, "sorvane-tool: write error: No space left on device\n"},
        {{"build", "--help"},
         "/dev/full",
         1,
         "sorvane-tool build: write error: No space left on device\n"},
        {{"inspect", "song.mid"},
         "/dev/full",
         1,
         "sorvane-tool inspect: write error: No space left on device\n"},
        {{"help"}, "&-", 1, "sorvane-tool help: write error: Bad file descriptor\n"},
        {{"build"},
         "/dev/full",
         2,
         "sorvane-tool build: BOOKDIR is missing (usage: sorvane-tool build BOOKDIR)\n"},
        // Nothing to write, nothing failed.
        {{"convert", "song.mid", "out.mid"}, "&-", 0, ""},
    };
    for (const Row& row : rows) {
        ToolRun run = Run(row.args, row.stdoutTo);
        // The target is part of the label because "help" is run with two different ones.
        EXPECT_EQ(run.status, row.status) << row.args[0] << " >" << row.stdoutTo;
        EXPECT_EQ(run.err, row.err) << row.args[0] << " >" << row.stdoutTo;
    }
}

}  // namespace
