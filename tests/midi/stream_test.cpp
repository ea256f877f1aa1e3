// The byte-stream primitives: variable-length quantities, big-endian fields, counted copies
// and the plain event copy, on stdio streams and in memory, including what each does when its
// source runs out.
#include "midi/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "midi/memory_stream.h"
#include "midi/splitter_copy.h"
#include "support/midi_builder.h"

using namespace midi_test;

namespace {

struct VarLenRow {
    const char* name;
    std::uint32_t value;
    const char* bytes;
};

void PrintTo(const VarLenRow& row, std::ostream* os) {
    *os << row.name;
}

class WriteVarLenTest : public testing::TestWithParam<VarLenRow> {};

TEST_P(WriteVarLenTest, WritesMinimalForm) {
    const VarLenRow& row = GetParam();
    ScratchStream out;
    int n = midi::WriteVarLen(row.value, out);
    EXPECT_EQ(ToHex(out.Contents()), ToHex(Hex(row.bytes)));
    EXPECT_EQ(n, static_cast<int>(Hex(row.bytes).size()));

    // Reading the bytes back gives the value.
    ScratchStream in(Hex(row.bytes));
    EXPECT_EQ(midi::ReadVarLen(in), row.value);
    EXPECT_EQ(midi::ReadByte(in), midi::kEndOfStream) << "the reader stops after the last byte";

    // The same bytes to memory, through a stream and through a cursor.
    std::vector<unsigned char> bytes;
    {
        midi::MemoryWriter memory(bytes);
        EXPECT_EQ(midi::WriteVarLenTo(row.value, memory), n);
        midi::WriteCursor cursor(memory);
        cursor.Reserve();
        EXPECT_EQ(midi::WriteVarLenTo(row.value, cursor), n);
        cursor.Release();
        memory.Finish();
    }
    EXPECT_EQ(ToHex(bytes), ToHex(Cat({Hex(row.bytes), Hex(row.bytes)})));
    midi::MemoryReader memory(midi::AsOctets(bytes.data()),
                              midi::AsOctets(bytes.data() + bytes.size()));
    EXPECT_EQ(midi::ReadVarLenFrom(memory), row.value);
    midi::ReadCursor cursor(memory);
    EXPECT_EQ(midi::ReadVarLenFrom(cursor), row.value);
    EXPECT_FALSE(cursor.AtEnd());
    EXPECT_EQ(cursor.Get(), midi::kEndOfStream);
    EXPECT_TRUE(cursor.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(Values, WriteVarLenTest,
                         testing::Values(VarLenRow{"zero", 0, "00"},
                                         VarLenRow{"max_one_byte", 127, "7F"},
                                         VarLenRow{"min_two_bytes", 128, "81 00"},
                                         VarLenRow{"max_two_bytes", 0x3FFF, "FF 7F"},
                                         VarLenRow{"min_three_bytes", 0x4000, "81 80 00"},
                                         VarLenRow{"max_three_bytes", 0x1FFFFF, "FF FF 7F"},
                                         VarLenRow{"min_four_bytes", 0x200000, "81 80 80 00"},
                                         VarLenRow{"max_four_bytes", 0x0FFFFFFF, "FF FF FF 7F"},
                                         // Only a damaged file yields these: kept whole.
                                         VarLenRow{"five_bytes", 0x10000000, "81 80 80 80 00"},
                                         VarLenRow{"max_u32", 0xFFFFFFFF, "8F FF FF FF 7F"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadVarLenRow {
    const char* name;
    const char* bytes;
    std::uint32_t value;
    int nextByte;  // what a read after the quantity yields
};

void PrintTo(const ReadVarLenRow& row, std::ostream* os) {
    *os << row.name;
}

class ReadVarLenTest : public testing::TestWithParam<ReadVarLenRow> {};

TEST_P(ReadVarLenTest, ReadsValue) {
    const ReadVarLenRow& row = GetParam();
    ScratchStream in(Hex(row.bytes));
    EXPECT_EQ(midi::ReadVarLen(in), row.value);
    EXPECT_EQ(midi::ReadByte(in), row.nextByte);

    // The same from memory, through a stream and through a cursor.
    const Bytes bytes = Hex(row.bytes);
    midi::MemoryReader memory(midi::AsOctets(bytes.data()),
                              midi::AsOctets(bytes.data() + bytes.size()));
    EXPECT_EQ(midi::ReadVarLenFrom(memory), row.value);
    EXPECT_EQ(memory.Get(), row.nextByte);
    midi::MemoryReader behindCursor(midi::AsOctets(bytes.data()),
                                    midi::AsOctets(bytes.data() + bytes.size()));
    midi::ReadCursor cursor(behindCursor);
    EXPECT_EQ(midi::ReadVarLenFrom(cursor), row.value);
    EXPECT_EQ(cursor.Get(), row.nextByte);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadVarLenTest,
    testing::Values(ReadVarLenRow{"three_bytes", "81 80 00", 0x4000, midi::kEndOfStream},
                    ReadVarLenRow{"non_minimal_zero", "80 00", 0, midi::kEndOfStream},
                    ReadVarLenRow{"stops_at_clear_bit", "05 7F", 5, 0x7F},
                    // The end of the stream ends the quantity; no byte is invented for it.
                    ReadVarLenRow{"empty", "", 0, midi::kEndOfStream},
                    ReadVarLenRow{"truncated", "81 82", (1 << 7) + 2, midi::kEndOfStream},
                    // No limit on the bytes read; bits past bit 31 are lost.
                    ReadVarLenRow{"six_bytes", "81 80 80 80 80 01", 1, midi::kEndOfStream}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyBytes, CopiesCountAndStopsAtEnd) {
    struct Row {
        long count;
        long copied;
        const char* out;
    } rows[] = {{0, 0, ""},
                {-4, 0, ""},
                {2, 2, "01 02"},
                {3, 3, "01 02 03"},
                // Past the end: only the bytes that are there, nothing invented.
                {10, 3, "01 02 03"},
                {0x0FFFFFFF, 3, "01 02 03"}};
    for (const Row& row : rows) {
        ScratchStream in(Hex("01 02 03"));
        ScratchStream out;
        EXPECT_EQ(midi::CopyBytes(row.count, in, out), row.copied) << row.count;
        EXPECT_EQ(ToHex(out.Contents()), ToHex(Hex(row.out))) << row.count;
    }
}

TEST(ByteIo, WriteByteKeepsLowBitsAndReadByteMarksEnd) {
    ScratchStream out;
    midi::WriteByte(0x1234, out);
    midi::WriteByte(midi::kEndOfStream, out);  // the end marker written is the byte 0xFF
    EXPECT_EQ(ToHex(out.Contents()), "34 FF");

    ScratchStream in(Hex("00 FF"));
    EXPECT_EQ(midi::ReadByte(in), 0x00);
    EXPECT_EQ(midi::ReadByte(in), 0xFF);
    EXPECT_FALSE(std::feof(in));
    EXPECT_EQ(midi::ReadByte(in), midi::kEndOfStream);
    EXPECT_TRUE(std::feof(in));
}

TEST(ReadBigEndian, ReadsWidthAndEchoes) {
    ScratchStream in(Hex("00 00 01 E0 12 34 56"));
    ScratchStream echo;
    EXPECT_EQ(midi::ReadBigEndian(in, 4, echo), 0x1E0u);
    EXPECT_EQ(midi::ReadBigEndian(in, 2), 0x1234u);
    EXPECT_EQ(ToHex(echo.Contents()), "00 00 01 E0");
    // One byte left of four: the value holds only that byte, the echo only gets that byte.
    EXPECT_EQ(midi::ReadBigEndian(in, 4, echo), 0x56u);
    EXPECT_TRUE(std::feof(in));
    EXPECT_EQ(ToHex(echo.Contents()), "00 00 01 E0 56");
    EXPECT_EQ(midi::ReadBigEndian(in, 0), 0u);
}

TEST(PutBigEndian, FillsExactlyWidthBytes) {
    struct Row {
        std::uint32_t value;
        int width;
        const char* stored;  // the 8-byte buffer after the call, guard bytes AA around it
    } rows[] = {
        {0x1234, 3, "00 12 34 AA AA AA AA AA"},     {0x1234, 1, "34 AA AA AA AA AA AA AA"},
        {0x12345678, 4, "12 34 56 78 AA AA AA AA"}, {0x1234, 0, "AA AA AA AA AA AA AA AA"},
        {0x1234, -2, "AA AA AA AA AA AA AA AA"},    {0x12345678, 6, "00 00 12 34 56 78 AA AA"},
    };
    for (const Row& row : rows) {
        unsigned char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        PutBigEndian(row.value, buffer, row.width);
        EXPECT_EQ(ToHex(Bytes(buffer, buffer + 8)), ToHex(Hex(row.stored))) << row.width;
    }
}

TEST(WriteBuffer, WritesLengthBytes) {
    const unsigned char data[] = {1, 2, 3};
    ScratchStream out;
    midi::WriteBuffer(data, 0, out);
    midi::WriteBuffer(data, -1, out);
    midi::WriteBuffer(data, 2, out);
    EXPECT_EQ(ToHex(out.Contents()), "01 02");
}

TEST(SwapToBigEndian, StoresMostSignificantByteFirst) {
    std::uint32_t v32 = midi::SwapToBigEndian32(0x12345678);
    std::uint16_t v16 = midi::SwapToBigEndian16(0xABCD);
    unsigned char b32[4], b16[2];
    std::memcpy(b32, &v32, 4);
    std::memcpy(b16, &v16, 2);
    EXPECT_EQ(ToHex(Bytes(b32, b32 + 4)), "12 34 56 78");
    EXPECT_EQ(ToHex(Bytes(b16, b16 + 2)), "AB CD");
}

// CopyEvent cases run in order on one stream each, because running status carries from one
// call to the next (it lives for the whole program).
struct CopyEventRow {
    const char* name;
    const char* input;
    int result;
    const char* written;
};

// The copy from bytes in memory, which the splitter uses: its result, what it wrote, and how
// many bytes it read.
struct MemoryCopy {
    int result;
    Bytes written;
    long read;
};
MemoryCopy CopyEventInMemory(const Bytes& input) {
    midi::MemoryReader in(midi::AsOctets(input.data()),
                          midi::AsOctets(input.data() + input.size()));
    std::vector<unsigned char> bytes;
    midi::MemoryWriter out(bytes);
    MemoryCopy copy;
    copy.result = midi::CopyEvent(in, out);
    out.Finish();
    copy.written = bytes;
    copy.read = static_cast<long>(in.Next() - midi::AsOctets(input.data()));
    return copy;
}

TEST(CopyEvent, CopiesEachKindOfEvent) {
    const CopyEventRow rows[] = {
        {"note_on", "90 3C 64", 3, "90 3C 64"},
        {"running_status_note", "3E 50", 2, "3E 50"},
        {"program_change", "C0 05", 2, "C0 05"},
        {"running_program", "06", 1, "06"},
        {"channel_pressure", "D1 40", 2, "D1 40"},
        {"pitch_bend", "E0 00 40", 3, "E0 00 40"},
        {"song_position", "F2 01 02", 3, "F2 01 02"},
        {"song_select", "F3 07", 2, "F3 07"},
        // System bytes of this row are copied like a 2-data-byte channel event.
        {"tune_request", "F6 01 02", 3, "F6 01 02"},
        {"tempo", "FF 51 03 07 A1 20", 6, "FF 51 03 07 A1 20"},
        {"sysex", "F0 03 43 10 F7", 5, "F0 03 43 10 F7"},
        {"sysex_escape", "F7 01 F8", 3, "F7 01 F8"},
        {"non_minimal_length", "FF 01 80 02 41 42", 5, "FF 01 02 41 42"},
        {"end_of_track", "FF 2F 00", 0, "FF 2F 00"},
    };
    for (const CopyEventRow& row : rows) {
        ScratchStream in(Hex(row.input));
        ScratchStream out;
        EXPECT_EQ(midi::CopyEvent(in, out), row.result) << row.name;
        EXPECT_EQ(ToHex(out.Contents()), ToHex(Hex(row.written))) << row.name;
        EXPECT_EQ(midi::ReadByte(in), midi::kEndOfStream) << row.name << ": read exactly the event";
        // The same from memory, also with bytes after the event.
        Bytes input = Hex(row.input);
        MemoryCopy copy = CopyEventInMemory(input);
        EXPECT_EQ(copy.result, row.result) << row.name << " in memory";
        EXPECT_EQ(ToHex(copy.written), ToHex(Hex(row.written))) << row.name << " in memory";
        Append(input, Hex("00 FF 2F 00"));
        copy = CopyEventInMemory(input);
        EXPECT_EQ(ToHex(copy.written), ToHex(Hex(row.written))) << row.name << " followed";
        EXPECT_EQ(copy.read, static_cast<long>(input.size()) - 4) << row.name << " followed";
    }
}

TEST(CopyEvent, RunningStatusOutlivesStreams) {
    ScratchStream first(Hex("C2 05"));
    ScratchStream sink;
    ASSERT_EQ(midi::CopyEvent(first, sink), 2);
    // A new stream that starts with a data byte still uses the program change status.
    ScratchStream second(Hex("07 3C 40"));
    ScratchStream out;
    EXPECT_EQ(midi::CopyEvent(second, out), 1);
    EXPECT_EQ(ToHex(out.Contents()), "07");
    // The copy from memory goes on under the same status, and sets it for the streams.
    MemoryCopy copy = CopyEventInMemory(Hex("08 3C 40"));
    EXPECT_EQ(copy.result, 1);
    EXPECT_EQ(ToHex(copy.written), "08");
    ASSERT_EQ(CopyEventInMemory(Hex("91 3C 40 00")).result, 3);
    ScratchStream third(Hex("3E 40 00"));
    ScratchStream after;
    EXPECT_EQ(midi::CopyEvent(third, after), 2);
    EXPECT_EQ(ToHex(after.Contents()), "3E 40");
}

TEST(CopyPlainEventRun, WritesWhatTheEventByEventCopyWrites) {
    const struct {
        const char* name;
        const char* body;
    } rows[] = {
        {"notes", "00 90 3C 64 10 3E 50 81 00 40 40 00 C1 05 00 06 00 FF 2F 00 00 90"},
        {"a delta not in its shortest form", "00 90 3C 64 80 10 3E 50 00 40 40 00 FF 2F 00"},
        {"a count not in its shortest form", "00 FF 51 80 03 07 A1 20 00 90 3C 64 00 3E 50"},
        {"a delta of five bytes", "81 80 80 80 00 90 3C 64 00 3E 50"},
        {"three- and four-byte deltas in a run",
         "00 90 3C 64 81 80 00 3E 50 81 80 80 00 40 40 00 3C 00 00 FF 2F 00"},
        {"the running status before", "00 07 64 10 08 64 00 90 3C 64"},
        {"system events", "00 F0 03 43 10 F7 00 F2 01 02 00 F3 07 00 F6 01 02 05 06 00 3C 40"},
        {"cut in an event", "00 90 3C 64 00 3E"},
        {"cut in a delta", "00 90 3C 64 81"},
    };
    for (const auto& row : rows) {
        for (long budget : {1L, 4L, 7L, 1000L}) {
            // Under a control change's running status.
            const Bytes body = Hex(row.body);
            const SplitterCopy runs = CopyAsTheSplitter(body, 0xB0, budget, true);
            const SplitterCopy single = CopyAsTheSplitter(body, 0xB0, budget, false);
            EXPECT_EQ(ToHex(runs.written), ToHex(single.written))
                << row.name << ", budget " << budget;
            EXPECT_EQ(runs.read, single.read) << row.name << ", budget " << budget;
        }
    }
}

TEST(CopyEvent, TruncatedEventEndsWithoutInventedBytes) {
    const CopyEventRow rows[] = {
        {"empty", "", midi::kEndOfStream, ""},
        {"note_missing_velocity", "90 3C", midi::kEndOfStream, "90 3C"},
        {"song_position_short", "F2 01", midi::kEndOfStream, "F2 01"},
        {"meta_without_type", "FF", midi::kEndOfStream, "FF"},
        {"meta_without_length", "FF 51", midi::kEndOfStream, "FF 51"},
        {"meta_short_body", "FF 51 03 07", midi::kEndOfStream, "FF 51 03 07"},
        {"end_of_track_without_length", "FF 2F", midi::kEndOfStream, "FF 2F"},
        // An absurd length copies only what is there.
        {"sysex_absurd_length", "F0 FF FF FF 7F 01 02", midi::kEndOfStream, "F0 FF FF FF 7F 01 02"},
        {"sysex_length_cut", "F0 81", midi::kEndOfStream, "F0"},
    };
    for (const CopyEventRow& row : rows) {
        ScratchStream in(Hex(row.input));
        ScratchStream out;
        EXPECT_EQ(midi::CopyEvent(in, out), row.result) << row.name;
        EXPECT_EQ(ToHex(out.Contents()), ToHex(Hex(row.written))) << row.name;
        MemoryCopy copy = CopyEventInMemory(Hex(row.input));
        EXPECT_EQ(copy.result, row.result) << row.name << " in memory";
        EXPECT_EQ(ToHex(copy.written), ToHex(Hex(row.written))) << row.name << " in memory";
    }
}

}  // namespace
