// The event scanner on one event at a time: what it reads, where the cursor stops and the
// running status it leaves. Each row runs on its bytes alone and again with bytes after them,
// so that a channel event is read both by the short way (taken only where the bytes surely
// hold the event) and by the general one.
#include "midi/event_scanner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/midi_builder.h"

using namespace midi_test;

namespace {

constexpr std::size_t kStandard = platform::kMaxVarLenBytes;
constexpr std::size_t kAny = midi::kAnyQuantityLength;

struct ScanRow {
    const char* name;
    const char* bytes;
    std::size_t limit;
    int runningBefore;
    midi::ScanStop stop;
    // The cursor's position after the call: the event's end, or where the reading stopped.
    std::size_t position;
    int runningAfter;
    // Of the event read, or (for offset) of the one that stopped the reading.
    std::size_t offset = 0;
    midi::EventKind kind = midi::EventKind::Channel;
    int status = 0;
    std::size_t dataBytes = 0;
    std::uint32_t delta = 0;
};

void PrintTo(const ScanRow& row, std::ostream* os) {
    *os << row.name;
}

// Whether what the row's bytes stop at is their end, so that bytes after them read on.
bool StopsAtTheEnd(midi::ScanStop stop) {
    return stop == midi::ScanStop::CutInDelta || stop == midi::ScanStop::NoEvent ||
           stop == midi::ScanStop::CutInEvent;
}

class EventScannerTest : public testing::TestWithParam<ScanRow> {};

void Check(const ScanRow& row, const Bytes& bytes) {
    platform::ByteCursor cursor(bytes);
    midi::EventScanner scanner(cursor, row.limit, row.runningBefore);
    midi::ScannedEvent e;
    const midi::ScanStop stop = scanner.Next(e);
    EXPECT_EQ(stop, row.stop);
    EXPECT_EQ(cursor.Position(), row.position);
    EXPECT_EQ(scanner.RunningStatus(), row.runningAfter);
    if (stop == midi::ScanStop::NoStatus) {
        EXPECT_EQ(e.offset, row.offset);
    }
    if (stop != midi::ScanStop::None)
        return;
    EXPECT_EQ(e.offset, row.offset);
    EXPECT_EQ(e.end, row.position);
    EXPECT_EQ(e.kind, row.kind);
    EXPECT_EQ(e.status, row.status);
    EXPECT_EQ(e.data.size(), row.dataBytes);
    EXPECT_EQ(e.delta, row.delta);
    // The data are the bytes just before the end.
    EXPECT_EQ(e.data.data() + e.data.size(), bytes.data() + e.end);
}

TEST_P(EventScannerTest, ReadsOneEvent) {
    const ScanRow& row = GetParam();
    const Bytes bytes = Hex(row.bytes);
    {
        SCOPED_TRACE("alone");
        Check(row, bytes);
    }
    if (!StopsAtTheEnd(row.stop)) {
        SCOPED_TRACE("with bytes after");
        Bytes padded = bytes;
        padded.insert(padded.end(), 8, 0x00);
        Check(row, padded);
    }
}

using midi::EventKind;
using midi::ScanStop;

INSTANTIATE_TEST_SUITE_P(
    Rows, EventScannerTest,
    testing::Values(
        ScanRow{"four bytes left", "00 90 3C 40", kStandard, 0, ScanStop::None, 4, 0x90, 0,
                EventKind::Channel, 0x90, 2, 0},
        ScanRow{"five bytes left", "81 00 90 3C 40", kStandard, 0, ScanStop::None, 5, 0x90, 0,
                EventKind::Channel, 0x90, 2, 0x80},
        ScanRow{"six bytes left", "81 80 00 90 3C 40", kStandard, 0, ScanStop::None, 6, 0x90, 0,
                EventKind::Channel, 0x90, 2, 0x4000},
        ScanRow{"seven bytes left", "81 80 80 00 90 3C 40", kStandard, 0, ScanStop::None, 7, 0x90,
                0, EventKind::Channel, 0x90, 2, 0x200000},
        ScanRow{"a three-byte delta near the end", "81 80 00 C0 05", kStandard, 0x90,
                ScanStop::None, 5, 0xC0, 0, EventKind::Channel, 0xC0, 1, 0x4000},
        ScanRow{"a four-byte delta near the end", "FF FF FF 7F 3C 40", kStandard, 0x90,
                ScanStop::None, 6, 0x90, 0, EventKind::Channel, 0x90, 2, 0x0FFFFFFF},
        ScanRow{"a one-byte channel event under running status", "05 10", kStandard, 0xC0,
                ScanStop::None, 2, 0xC0, 0, EventKind::Channel, 0xC0, 1, 5},
        ScanRow{"a data byte under a system running status", "00 05 06", kStandard, 0xF1,
                ScanStop::None, 3, 0xF1, 0, EventKind::Channel, 0xF1, 2, 0},
        ScanRow{"a system byte read as a channel event", "00 FE 01 02", kStandard, 0x90,
                ScanStop::None, 4, 0xFE, 0, EventKind::Channel, 0xFE, 2, 0},
        ScanRow{"song select", "00 F3 07", kStandard, 0x90, ScanStop::None, 3, 0x90, 0,
                EventKind::SystemCommon, 0xF3, 1, 0},
        ScanRow{"SysEx", "00 F0 02 43 F7", kStandard, 0x90, ScanStop::None, 5, 0x90, 0,
                EventKind::Sysex, 0xF0, 2, 0},
        ScanRow{"meta", "00 FF 51 03 07 A1 20", kStandard, 0x90, ScanStop::None, 7, 0x90, 0,
                EventKind::Meta, 0xFF, 3, 0},
        ScanRow{"a five-byte delta where any length is read", "81 80 80 80 00 90 3C 40", kAny, 0,
                ScanStop::None, 8, 0x90, 0, EventKind::Channel, 0x90, 2, 0x10000000},
        // Stops.
        ScanRow{"a data byte with no status (the delta's offset)", "81 00 05 06", kStandard, 0,
                ScanStop::NoStatus, 3, 0, 0},
        ScanRow{"four continuation bytes left: a cut", "81 80 80 80", kStandard, 0x90,
                ScanStop::CutInDelta, 4, 0x90},
        ScanRow{"five continuation bytes: a long delta", "81 80 80 80 80", kStandard, 0x90,
                ScanStop::LongDelta, 0, 0x90},
        ScanRow{"nothing after the delta", "81 00", kStandard, 0x90, ScanStop::NoEvent, 2, 0x90},
        ScanRow{"a cut channel event", "00 90 3C", kStandard, 0x80, ScanStop::CutInEvent, 2, 0x80},
        ScanRow{"a cut event under running status", "00 3C", kStandard, 0x90, ScanStop::CutInEvent,
                2, 0x90},
        ScanRow{"a cut song position", "00 F2 01", kStandard, 0x90, ScanStop::CutInEvent, 2, 0x90},
        ScanRow{"a cut meta type", "00 FF", kStandard, 0x90, ScanStop::CutInEvent, 2, 0x90},
        ScanRow{"a cut count", "00 FF 01 81", kStandard, 0x90, ScanStop::CutInEvent, 4, 0x90},
        ScanRow{"a cut meta body", "00 FF 01 05 41 42", kStandard, 0x90, ScanStop::CutInEvent, 4,
                0x90},
        ScanRow{"a long count", "00 F0 81 80 80 80 00", kStandard, 0x90, ScanStop::LongLength, 2,
                0x90}),
    [](const testing::TestParamInfo<ScanRow>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
