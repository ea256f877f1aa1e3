// The bounded cursor: each row reads a few values from a few bytes, one read a step, and after
// each read the value (or nothing) and where the cursor stands. A failed read must give
// nothing and leave the cursor where it was, so the next step still reads.
#include "platform/byte_cursor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/midi_builder.h"

namespace {

enum class Read { Byte, VarLen, BigEndian, Skip, Bytes };

struct Step {
    Read read;
    std::optional<std::uint32_t> value;  // for Skip and Bytes: 1 when done
    std::size_t position;                // after the read
    int width = 0;                       // BigEndian's width, Skip's and Bytes' count
};

struct CursorRow {
    const char* name;
    const char* bytes;
    std::vector<Step> steps;
};

constexpr std::nullopt_t kNothing = std::nullopt;

const CursorRow kCursorRows[] = {
    {"Byte", "7F 80", {{Read::Byte, 0x7F, 1}, {Read::Byte, 0x80, 2}, {Read::Byte, kNothing, 2}}},
    {"NothingToRead", "", {{Read::Byte, kNothing, 0}, {Read::VarLen, kNothing, 0}}},
    // The quantities of the MIDI file standard's own examples, one to four bytes.
    {"VarLenOfOneByte",
     "00 40 7F",
     {{Read::VarLen, 0x00, 1}, {Read::VarLen, 0x40, 2}, {Read::VarLen, 0x7F, 3}}},
    {"VarLenOfTwoBytes",
     "81 00 C0 00 FF 7F",
     {{Read::VarLen, 0x80, 2}, {Read::VarLen, 0x2000, 4}, {Read::VarLen, 0x3FFF, 6}}},
    {"VarLenOfThreeBytes",
     "81 80 00 FF FF 7F",
     {{Read::VarLen, 0x4000, 3}, {Read::VarLen, 0x1FFFFF, 6}}},
    {"VarLenOfFourBytes",
     "81 80 80 00 FF FF FF 7F",
     {{Read::VarLen, 0x200000, 4}, {Read::VarLen, 0x0FFFFFFF, 8}}},
    // A fifth byte is more than the standard allows: no value, and the bytes stay to be read.
    {"VarLenOfFiveBytesIsNone",
     "81 80 80 80 00",
     {{Read::VarLen, kNothing, 0}, {Read::Byte, 0x81, 1}, {Read::VarLen, 0, 5}}},
    {"VarLenContinuedPastFourBytesIsNone",
     "FF FF FF FF 7F",
     {{Read::VarLen, kNothing, 0}, {Read::Skip, 1, 1, 1}, {Read::VarLen, 0x0FFFFFFF, 5}}},
    {"VarLenCutShort", "81 80", {{Read::VarLen, kNothing, 0}, {Read::Byte, 0x81, 1}}},
    {"VarLenCutAfterFourBytes", "81 80 80 80", {{Read::VarLen, kNothing, 0}}},
    {"BigEndianOfEachWidth",
     "12 34 56 78 9A BC DE F0 01 02",
     {{Read::BigEndian, 0x12345678, 4, 4},
      {Read::BigEndian, 0x9ABCDE, 7, 3},
      {Read::BigEndian, 0xF0, 8, 1},
      {Read::BigEndian, 0x0102, 10, 2}}},
    {"BigEndianCutShort",
     "12 34 56",
     {{Read::BigEndian, kNothing, 0, 4},
      {Read::BigEndian, 0x1234, 2, 2},
      {Read::BigEndian, kNothing, 2, 2},
      {Read::BigEndian, 0x56, 3, 1}}},
    {"BigEndianOfNoWidthOrWiderThan32Bits",
     "01 02 03 04 05",
     {{Read::BigEndian, kNothing, 0, 0}, {Read::BigEndian, kNothing, 0, 5}}},
    {"Skip",
     "01 02 03",
     {{Read::Skip, 1, 2, 2},
      {Read::Skip, kNothing, 2, 2},
      {Read::Skip, 1, 2, 0},
      {Read::Byte, 0x03, 3},
      {Read::Skip, 1, 3, 0}}},
    {"Bytes",
     "4D 54 68 64",
     {{Read::Bytes, kNothing, 0, 5}, {Read::Bytes, 1, 4, 4}, {Read::Bytes, kNothing, 4, 1}}},
};

class ByteCursorTest : public ::testing::TestWithParam<CursorRow> {};

TEST_P(ByteCursorTest, ReadsStepByStep) {
    const CursorRow& row = GetParam();
    const midi_test::Bytes bytes = midi_test::Hex(row.bytes);
    platform::ByteCursor cursor(bytes);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
        const Step& step = row.steps[i];
        std::optional<std::uint32_t> got;
        switch (step.read) {
            case Read::Byte:
                got = cursor.Byte();
                break;
            case Read::VarLen:
                got = cursor.VarLen();
                break;
            case Read::BigEndian:
                got = cursor.BigEndian(step.width);
                break;
            case Read::Skip:
                if (cursor.Skip(static_cast<std::uint64_t>(step.width)))
                    got = 1;
                break;
            case Read::Bytes:
                if (auto taken = cursor.Bytes(static_cast<std::uint64_t>(step.width))) {
                    EXPECT_EQ(taken->data(), bytes.data() + step.position - taken->size());
                    EXPECT_EQ(taken->size(), static_cast<std::size_t>(step.width));
                    got = 1;
                }
                break;
        }
        EXPECT_EQ(got, step.value) << "step " << i;
        EXPECT_EQ(cursor.Position(), step.position) << "step " << i;
        EXPECT_EQ(cursor.Remaining(), bytes.size() - step.position) << "step " << i;
        EXPECT_EQ(cursor.AtEnd(), step.position == bytes.size()) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ByteCursorTest, ::testing::ValuesIn(kCursorRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A number read at an offset: there when all its bytes are.
TEST(BigEndianAtTest, ReadsAtAnOffsetOnlyWhatIsThere) {
    const std::vector<unsigned char> bytes = midi_test::Hex("00 12 34 56 78");
    EXPECT_EQ(platform::BigEndianAt(bytes, 1, 4), 0x12345678u);
    EXPECT_EQ(platform::BigEndianAt(bytes, 3, 2), 0x5678u);
    EXPECT_EQ(platform::BigEndianAt(bytes, 2, 4), std::nullopt);
    EXPECT_EQ(platform::BigEndianAt(bytes, 5, 1), std::nullopt);
    EXPECT_EQ(platform::BigEndianAt(bytes, 9, 1), std::nullopt);
}

}  // namespace
