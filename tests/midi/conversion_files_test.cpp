// The conversion file set: its failures, what each reports, and that nothing is left behind.
#include "midi/conversion_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "conversion_fixture.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "platform/fault.h"
#include "support/midi_builder.h"

namespace midi_test {
namespace {

class ConversionFilesTest : public ConversionTest {
  protected:
    void SetUp() override {
        ConversionTest::SetUp();
        ASSERT_TRUE(
            WriteFileBytes(Path("song.mid"),
                           MidiFile().Add(Track().EndOfTrack()).Add(Track().EndOfTrack()).Build()));
    }
    // Points TMP at a folder whose path leaves no room for a temporary name.
    void MakeTempNamesImpossible() {
        std::string deep = m_tmp;
        while (deep.size() < 260) {
            deep += "/" + std::string(60, 'x');
            std::filesystem::create_directory(deep);
        }
        ::setenv("TMP", deep.c_str(), 1);
    }
};

TEST_F(ConversionFilesTest, NoWorkFileNameShowsBoxNamingTheModule) {
    MakeTempNamesImpossible();
    struct Row {
        const char* module;
        int (*convert)(const std::string&, const std::string&, const ui::Dialog*);
    } rows[] = {
        {"1to0", [](const std::string& in, const std::string& out,
                    const ui::Dialog* owner) { return ConvertType1ToType0(in, out, owner); }},
        {"SysexToMidi", ConvertSysexToMidi}};
    for (const Row& row : rows) {
        m_host.boxes.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(row.convert(Path("song.mid"), Path("out.mid"), nullptr), 0) << row.module;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(m_host.boxes.size(), 1u) << row.module;
        EXPECT_EQ(m_host.boxes[0].text,
                  std::string("Failed to create temp files in module '") + row.module + "'");
        EXPECT_EQ(m_host.boxes[0].caption, "ERROR");
        EXPECT_EQ(m_host.boxes[0].buttons, ui::Buttons::Ok);
        EXPECT_FALSE(std::filesystem::exists(Path("out.mid"))) << "the destination is removed";
    }
}

TEST_F(ConversionFilesTest, FileThatCannotBeOpenedGivesTheStdoutLine) {
    // Each of the four files in turn.
    struct Row {
        const char* name;
        std::function<bool(const std::string&)> fails;
    } rows[] = {
        {"source", [&](const std::string& p) { return p == Path("song.mid"); }},
        {"destination", [&](const std::string& p) { return p == Path("out.mid"); }},
        {"work_files", [&](const std::string& p) { return p.rfind(m_tmp, 0) == 0; }},
    };
    for (const Row& row : rows) {
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Open && row.fails(path);
        });
        testing::internal::CaptureStdout();
        EXPECT_EQ(ConvertType1ToType0(Path("song.mid"), Path("out.mid")), 0) << row.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open a file.\n") << row.name;
        EXPECT_TRUE(m_host.boxes.empty()) << row.name;
        EXPECT_FALSE(std::filesystem::exists(Path("out.mid"))) << row.name;
        EXPECT_TRUE(LeftoverWorkFiles().empty()) << row.name;
    }
}

// A conversion makes its work files only when it needs them: a source that is not format 1,
// and a dump whose messages fit in memory, go through a temporary folder that takes no new file.
TEST_F(ConversionFilesTest, WorkFilesAreMadeOnlyWhenNeeded) {
    struct Row {
        const char* name;
        bool sysex;
        Bytes source;
        int result;
        const char* stdoutText;
    } rows[] = {
        {"format_0", false, MidiFile().Format(0).Add(Track().EndOfTrack()).Build(), 2,
         "File is not type 1. Type: 0\n"},
        {"format_1", false, MidiFile().Add(Track().EndOfTrack()).Add(Track().EndOfTrack()).Build(),
         0, "Failed to open a file.\n"},
        {"short_messages", true, Cat({SysexMessage(Hex("01 02")), SysexMessage(Hex("03"))}), 1, ""},
        {"long_message", true, SysexMessage(Bytes(kSysexMessageInMemory, 0x05)), 0,
         "Failed to open a file.\n"},
    };
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path.rfind(m_tmp, 0) == 0;
    });
    for (const Row& row : rows) {
        ConversionRun run = row.sysex ? RunSysex(row.source) : Run1to0(row.source);
        EXPECT_EQ(run.result, row.result) << row.name;
        EXPECT_EQ(run.stdoutText, row.stdoutText) << row.name;
        EXPECT_EQ(run.destinationExists, row.result == 1) << row.name;
        EXPECT_TRUE(LeftoverWorkFiles().empty()) << row.name;
    }
}

TEST_F(ConversionFilesTest, DestinationThatCannotBeOpenedIsNotDeleted) {
    // What was there before is not ours to remove when we never opened it.
    ASSERT_TRUE(WriteFileBytes(Path("out.mid"), Ascii("keep me")));
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == Path("out.mid");
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertSysexToMidi(Path("song.mid"), Path("out.mid")), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFileBytes(Path("out.mid")), Ascii("keep me"));
}

TEST_F(ConversionFilesTest, EndConversionEmptiesEverySlot) {
    ASSERT_TRUE(BeginConversion(Path("song.mid"), Path("out.mid"), "1to0"));
    ConversionFiles& f = TheConversionFiles();
    ASSERT_TRUE(f.workNameA && f.workNameB);
    EXPECT_NE(*f.workNameA, *f.workNameB);
    EXPECT_EQ(LeftoverWorkFiles().size(), 2u);
    EndConversion(true);
    EXPECT_EQ(f.source, nullptr);
    EXPECT_EQ(f.destination, nullptr);
    EXPECT_EQ(f.workA, nullptr);
    EXPECT_EQ(f.workB, nullptr);
    EXPECT_FALSE(f.workNameA || f.workNameB);
    EXPECT_TRUE(LeftoverWorkFiles().empty());
    EXPECT_TRUE(std::filesystem::exists(Path("out.mid"))) << "kept";

    ASSERT_TRUE(BeginConversion(Path("song.mid"), Path("out.mid"), "1to0"));
    EndConversion(false);
    EXPECT_FALSE(std::filesystem::exists(Path("out.mid")));
}

}  // namespace
}  // namespace midi_test
