// SysEx to MIDI conversion: byte tables of dumps, stray bytes and unfinished messages.
#include "midi/SysexToMidi.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// Long messages, around a 64 KiB block and well beyond it.
std::vector<SysexRow> LongSysexRows() {
    const Bytes eot = Hex("00 FF 2F 00");
    // A message of `counted` bytes after its 0xF0 (its 0xF7 included), and its event.
    auto message = [](std::size_t counted, unsigned char fill) {
        return Cat({Hex("F0"), Bytes(counted - 1, fill), Hex("F7")});
    };
    auto event = [](std::size_t counted, unsigned char fill, unsigned char delta) {
        return Cat({Bytes{delta, 0xF0}, Vlq(static_cast<std::uint32_t>(counted)),
                    Bytes(counted - 1, fill), Hex("F7")});
    };
    const std::size_t n = 64 * 1024;
    // Bytes at 0xF0 and above that neither start nor end a message stay in it, wherever they
    // fall in a word of the scan.
    Bytes odd = Cat({Hex("F0 01 F1 02 03 04 05 06 07 FF 08 F8 09 0A 0B 0C 0D 0E F6 F7")});
    return {
        {"one_under_memory", message(n - 1, 0x21), Cat({event(n - 1, 0x21, 0), eot})},
        {"exactly_memory", message(n, 0x22), Cat({event(n, 0x22, 0), eot})},
        {"one_over_memory", message(n + 1, 0x23), Cat({event(n + 1, 0x23, 0), eot})},
        {"long_then_short_then_long",
         Cat({message(3 * n, 0x24), message(5, 0x25), message(n + 9, 0x26)}),
         Cat({event(3 * n, 0x24, 0), event(5, 0x25, 2), event(n + 9, 0x26, 2), eot})},
        // An 0xF0 deep inside a long message drops what came before it.
        {"early_f0_in_long_message", Cat({Hex("F0"), Bytes(2 * n, 0x27), message(7, 0x28)}),
         Cat({event(7, 0x28, 0), eot})},
        {"high_bytes_inside", Cat({odd, Hex("F9 FA"), odd}),
         Cat({Hex("00 F0 13 01 F1 02 03 04 05 06 07 FF 08 F8 09 0A 0B 0C 0D 0E F6 F7"),
              Hex("02 F0 13 01 F1 02 03 04 05 06 07 FF 08 F8 09 0A 0B 0C 0D 0E F6 F7"), eot})},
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
INSTANTIATE_TEST_SUITE_P(LongMessages, SysexTest, testing::ValuesIn(LongSysexRows()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConversionTest, SysexEdgeCasesHaveTheirSizes) {
    EXPECT_EQ(RunSysex({}).output.size(), 26u);
    ConversionRun two = RunSysex(Hex("F0 43 10 4C F7 F0 43 10 4C F7"));
    ASSERT_GE(two.output.size(), 22u);
    EXPECT_EQ(ToHex(Bytes(two.output.begin() + 18, two.output.begin() + 22)), "00 00 00 12");
}

}  // namespace
}  // namespace midi_test
