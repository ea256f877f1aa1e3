// The files of a conversion: the source read whole, the destination written once when complete,
// no other file made anywhere; each failure reported as before, leaving everything as it was.
#include "midi/conversion_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "conversion_fixture.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "platform/fault.h"
#include "support/midi_builder.h"

namespace midi_test {
namespace {

struct Module {
    const char* name;
    std::function<int(const std::string&, const std::string&)> convert;
};
const Module kModules[] = {
    {"1to0", [](const std::string& in,
                const std::string& out) { return midi::ConvertType1ToType0(in, out); }},
    {"SysexToMidi", [](const std::string& in,
                       const std::string& out) { return midi::ConvertSysexToMidi(in, out); }},
};

class ConversionFilesTest : public ConversionTest {
  protected:
    void SetUp() override {
        ConversionTest::SetUp();
        ASSERT_TRUE(WriteFileBytes(Path("song.mid"), kSong));
    }
    const Bytes kSong = MidiFile().Add(Track().EndOfTrack()).Add(Track().EndOfTrack()).Build();
};

TEST_F(ConversionFilesTest, ASourceThatCannotBeReadGivesTheStdoutLineAndMakesNothing) {
    ASSERT_EQ(::mkfifo(Path("fifo.mid").c_str(), 0600), 0);  // read, it would never end
    struct Row {
        const char* name;
        std::string source;
        bool fault;
    } rows[] = {{"missing", Path("missing.mid"), false},
                {"fifo", Path("fifo.mid"), false},
                {"folder", tmp_, false},
                {"cannot_open", Path("song.mid"), true}};
    for (const Module& module : kModules) {
        for (const Row& row : rows) {
            platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
                return row.fault && op == platform::FileOp::Open && path == row.source;
            });
            testing::internal::CaptureStdout();
            EXPECT_EQ(module.convert(row.source, Path("out.mid")), 0) << row.name;
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open a file.\n")
                << module.name << " " << row.name;
            EXPECT_TRUE(host_.boxes.empty()) << row.name;
            EXPECT_FALSE(std::filesystem::exists(Path("out.mid"))) << row.name;
        }
    }
}

// The one file a conversion makes is its result, in the destination's folder: where none can be
// made there, the box names the module.
TEST_F(ConversionFilesTest, AResultThatCannotBeMadeShowsTheBoxNamingTheModule) {
    for (const Module& module : kModules) {
        host_.boxes.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(module.convert(Path("song.mid"), Path("no-such-folder/out.mid")), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(host_.boxes.size(), 1u) << module.name;
        EXPECT_EQ(host_.boxes[0].text,
                  std::string("Failed to create temp files in module '") + module.name + "'");
        EXPECT_EQ(host_.boxes[0].caption, "ERROR");
        EXPECT_EQ(host_.boxes[0].buttons, ui::Buttons::Ok);
    }
}

// A destination is replaced only by a complete result: a destination that cannot take the
// name, a failed conversion and a file that is not format 1 all leave it as it was.
TEST_F(ConversionFilesTest, WhatWasAtTheDestinationStaysUnlessACompleteResultReplacesIt) {
    ASSERT_TRUE(WriteFileBytes(Path("damaged.mid"), Ascii("MThd\0\0")));
    ASSERT_TRUE(WriteFileBytes(Path("plain.mid"), MidiFile().Format(0).Add(Track()).Build()));
    const Bytes kept = Ascii("keep me");
    ASSERT_TRUE(WriteFileBytes(Path("out.mid"), kept));
    {
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Open && path == Path("out.mid");
        });
        testing::internal::CaptureStdout();
        EXPECT_EQ(midi::ConvertSysexToMidi(Path("song.mid"), Path("out.mid")), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open a file.\n");
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(midi::ConvertType1ToType0(Path("damaged.mid"), Path("out.mid")), 0);
    EXPECT_EQ(midi::ConvertType1ToType0(Path("plain.mid"), Path("out.mid")), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFileBytes(Path("out.mid")), kept);

    EXPECT_EQ(midi::ConvertType1ToType0(Path("song.mid"), Path("out.mid")), 1);
    EXPECT_EQ(ReadFileBytes(Path("out.mid")),
              Format0File(Hex("00 FF 2F 00")));  // both tracks merged: End of Track alone
    // A destination that is a link is replaced itself; what it points to is never written.
    ASSERT_TRUE(WriteFileBytes(Path("target.mid"), kept));
    std::filesystem::remove(Path("out.mid"));
    std::filesystem::create_symlink(Path("target.mid"), Path("out.mid"));
    EXPECT_EQ(midi::ConvertType1ToType0(Path("song.mid"), Path("out.mid")), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(Path("out.mid")));
    EXPECT_EQ(ReadFileBytes(Path("target.mid")), kept);
    // Nothing but the result was made beside it.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().rfind(".sorvane", 0), std::string::npos) << e.path();
    }
}

// No work file is made anywhere: a temporary folder that cannot take a name changes nothing.
TEST_F(ConversionFilesTest, TheTemporaryFolderIsNeverUsed) {
    std::string deep = tmp_;
    while (deep.size() < 300) deep += "/" + std::string(60, 'x');
    std::filesystem::create_directories(deep);
    ::setenv("TMP", deep.c_str(), 1);
    const Bytes longDump = SysexMessage(Bytes(200000, 0x05));
    ASSERT_TRUE(WriteFileBytes(Path("long.syx"), longDump));
    EXPECT_EQ(midi::ConvertType1ToType0(Path("song.mid"), Path("merged.mid")), 1);
    EXPECT_EQ(midi::ConvertSysexToMidi(Path("long.syx"), Path("wrapped.mid")), 1);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    EXPECT_EQ(LeftoverWorkFiles().size(), 1u);  // the folder made above, nothing else
}

TEST_F(ConversionFilesTest, ASourceLargerThanTheBoundIsNotRead) {
    for (std::size_t size : {midi::kMaxConversionSource, midi::kMaxConversionSource + 1}) {
        std::filesystem::remove(Path("big.mid"));
        ASSERT_TRUE(WriteFileBytes(Path("big.mid"), {}));
        ASSERT_EQ(::truncate(Path("big.mid").c_str(), static_cast<off_t>(size)), 0);
        std::vector<unsigned char> bytes;
        midi::SourceRead read = midi::ReadSourceFile(Path("big.mid"), bytes);
        EXPECT_EQ(read, size > midi::kMaxConversionSource ? midi::SourceRead::TooLarge
                                                          : midi::SourceRead::Read)
            << size;
        EXPECT_EQ(bytes.size(), size > midi::kMaxConversionSource ? 0 : size);
    }
}

}  // namespace
}  // namespace midi_test
