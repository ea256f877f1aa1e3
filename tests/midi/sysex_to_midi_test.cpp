// SysEx to MIDI conversion: byte tables of dumps, stray bytes and unfinished messages.
#include <gtest/gtest.h>

#include "conversion_fixture.h"

namespace midi_test {
namespace {

struct SysexRow {
    std::string name;
    Bytes source;
    Bytes body;  // the expected track body
};

void PrintTo(const SysexRow& row, std::ostream* os) {
    *os << row.name;
}

std::vector<SysexRow> SysexRows() {
    const Bytes msg = Hex("F0 43 10 4C F7");
    const Bytes eot = Hex("00 FF 2F 00");
    Bytes long200(200, 0x11);  // 200 bytes between 0xF0 and 0xF7: 201 counted
    return {
        {"empty", {}, eot},
        {"one_message", msg, Hex("00 F0 04 43 10 4C F7  00 FF 2F 00")},
        {"two_messages", Cat({msg, msg}),
         Hex("00 F0 04 43 10 4C F7  02 F0 04 43 10 4C F7  00 FF 2F 00")},
        {"two_byte_length", SysexMessage(long200),
         Cat({Hex("00 F0 81 49"), long200, Hex("F7"), eot})},
        {"shorter_after_longer", Cat({SysexMessage(long200), Hex("F0 01 F7")}),
         Cat({Hex("00 F0 81 49"), long200, Hex("F7  02 F0 02 01 F7"), eot})},
        {"empty_message", Hex("F0 F7"), Hex("00 F0 01 F7  00 FF 2F 00")},
        // An unfinished message at the end is not written.
        {"trailing_unfinished", Cat({msg, Hex("F0 43 10")}),
         Cat({Hex("00 F0 04 43 10 4C F7"), eot})},
        // Bytes outside any message are dropped.
        {"stray_bytes_outside", Cat({Hex("01 02"), msg, Hex("03 F7 04"), msg, Hex("05")}),
         Hex("00 F0 04 43 10 4C F7  02 F0 04 43 10 4C F7  00 FF 2F 00")},
        // An 0xF0 before the 0xF7 drops the unfinished message and starts anew.
        {"early_f0", Cat({Hex("F0 01 02 03 04 05 06"), msg}),
         Cat({Hex("00 F0 04 43 10 4C F7"), eot})},
        {"no_message_at_all", Hex("01 02 F7 03"), eot},
    };
}

class SysexTest : public ConversionTest, public testing::WithParamInterface<SysexRow> {};

TEST_P(SysexTest, WrapsWholeMessages) {
    const SysexRow& row = GetParam();
    ConversionRun run = RunSysex(row.source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(ToHex(run.output), ToHex(Format0File(row.body)));
    EXPECT_TRUE(LeftoverWorkFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Dumps, SysexTest, testing::ValuesIn(SysexRows()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConversionTest, SysexEdgeCasesHaveTheirSizes) {
    EXPECT_EQ(RunSysex({}).output.size(), 26u);
    ConversionRun two = RunSysex(Hex("F0 43 10 4C F7 F0 43 10 4C F7"));
    ASSERT_GE(two.output.size(), 22u);
    EXPECT_EQ(ToHex(Bytes(two.output.begin() + 18, two.output.begin() + 22)), "00 00 00 12");
}

}  // namespace
}  // namespace midi_test
