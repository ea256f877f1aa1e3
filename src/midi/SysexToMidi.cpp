#include "midi/SysexToMidi.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "midi/conversion_files.h"
#include "midi/memory_stream.h"
#include "midi/smf_format.h"
#include "platform/byte_order.h"

namespace midi {

namespace {

constexpr unsigned char kSysexFileHeader[] = {
    'M',  'T',  'h', 'd', 0x00, 0x00, 0x00, 0x06,  // chunk type, header length 6
    0x00, 0x00,                                    // format 0
    0x00, 0x01,                                    // one track
    0x00, 0x60,                                    // 96 ticks per quarter note
};
constexpr std::uint32_t kFirstDelta = 0;
constexpr std::uint32_t kLaterDelta = 2;

// The first byte at 0xF0 or above in [p, end), or end: the bytes that start or end a message,
// or stand in one for themselves. Eight bytes at a time, since nearly every byte of a dump is a
// 7-bit data byte.
const Octet* FindHighByte(const Octet* p, const Octet* end) {
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A byte at 0xF0 or above leaves a zero byte here, and the test after finds any zero.
        std::uint64_t marks = (word & kHighNibbles) ^ kHighNibbles;
        if (((marks - kOnes) & ~marks & kTopBits) != 0)
            break;
        p += 8;
    }
    while (p != end && static_cast<unsigned>(*p) < kSysexStart) ++p;
    return p;
}

// Wraps every whole message of [p, end) into `out`, then End of Track; the bytes written.
// `lostNothing` tells whether every byte went into a message, at least one.
std::uint32_t WriteTrackBody(const Octet* p, const Octet* end, MemoryWriter& out,
                             bool& lostNothing) {
    std::uint32_t byteTotal = 0;
    bool first = true;
    bool dropped = false;
    // The bytes after the 0xF0 of the message being read, or nullptr outside any message.
    const Octet* message = nullptr;
    while (p != end) {
        if (!message) {
            // A byte outside any message belongs to no event.
            const Octet* start = static_cast<const Octet*>(std::memchr(p, kSysexStart, end - p));
            dropped = dropped || start != p;
            p = start;
            if (!p)
                break;
            message = ++p;
            continue;
        }
        p = FindHighByte(p, end);
        if (p == end)
            break;
        const Octet byte = *p++;
        if (byte == static_cast<Octet>(kSysexStart)) {
            // A new message; the unfinished one is dropped with it.
            dropped = true;
            message = p;
        } else if (byte == static_cast<Octet>(kSysexEnd)) {
            // The message counts the bytes after its 0xF0, through its 0xF7; any other byte at
            // 0xF1 or above inside it is one of them.
            std::uint32_t count = static_cast<std::uint32_t>(p - message);
            out.Put(static_cast<int>(first ? kFirstDelta : kLaterDelta));
            first = false;
            out.Put(kSysexStart);
            int m = WriteVarLenTo(count, out);
            out.Write(message, count);
            byteTotal += 1 + 1 + static_cast<std::uint32_t>(m) + count;
            message = nullptr;
        }
    }
    // A message cut at the end is dropped too; no message at all is no song.
    lostNothing = !dropped && !message && !first;
    out.Write(kEndOfTrackEvent, sizeof kEndOfTrackEvent);
    byteTotal += sizeof kEndOfTrackEvent;
    return byteTotal;
}

}  // namespace

void ConvertSysexToMidi(std::span<const unsigned char> source, std::vector<unsigned char>& out,
                        ConversionFacts* facts) {
    MemoryWriter writer(out, source.size() + source.size() / 128 + 64);
    writer.Write(kSysexFileHeader, sizeof kSysexFileHeader);
    writer.Write("MTrk", kChunkTypeSize);
    // The track length stands before the body, which is only counted once written.
    const std::uint64_t lengthAt = writer.Position();
    const unsigned char noLength[kChunkLengthSize] = {};
    writer.Write(noLength, kChunkLengthSize);
    bool lostNothing = false;
    std::uint32_t byteTotal = WriteTrackBody(
        AsOctets(source.data()), AsOctets(source.data() + source.size()), writer, lostNothing);
    if (facts)
        facts->whole = lostNothing;
    writer.Finish();
    PutBigEndian(byteTotal, out.data() + lengthAt, kChunkLengthSize);
}

int ConvertSysexToMidi(const std::string& sourcePath, const std::string& destinationPath,
                       const ui::Dialog* owner) {
    std::optional<std::vector<unsigned char>> source = ReadConversionSource(sourcePath);
    if (!source)
        return 0;
    std::vector<unsigned char> out;
    ConvertSysexToMidi(*source, out);
    return WriteConversionResult(out, destinationPath, "SysexToMidi", owner) ? 1 : 0;
}

}  // namespace midi
