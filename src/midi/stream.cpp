// The stream primitives of stream.h: byte copies, quantities and big-endian fields on stdio
// streams, the last two by the readers and writers memory_stream.h shares with bytes in memory.
#include "midi/stream.h"

#include <bit>
#include <cstddef>
#include <cstdio>

#include "midi/memory_stream.h"

namespace midi {

// The program has one thread, so the unlocked calls are safe and keep byte-wise work fast.

namespace {

// Below this, a byte loop costs less than the block calls. Most counted copies of a song are a
// few data bytes; the long ones are whole tracks and messages.
constexpr long kSmallCopy = 16;
constexpr std::size_t kCopyBlock = std::size_t{16} * 1024;

}  // namespace

long CopyBytes(long count, std::FILE* from, std::FILE* to) {
    if (count < kSmallCopy) {
        long copied = 0;
        while (copied < count) {
            int c = getc_unlocked(from);
            if (c == EOF)
                break;
            putc_unlocked(c, to);
            ++copied;
        }
        return copied;
    }
    // In blocks: the same bytes in the same order, and a short read is the end of the source
    // (or a read error) exactly as a byte read would have met it.
    unsigned char block[kCopyBlock];
    long copied = 0;
    while (copied < count) {
        std::size_t want = static_cast<std::size_t>(
            count - copied < static_cast<long>(kCopyBlock) ? count - copied : kCopyBlock);
        std::size_t got = fread_unlocked(block, 1, want, from);
        fwrite_unlocked(block, 1, got, to);
        copied += static_cast<long>(got);
        if (got < want)
            break;
    }
    return copied;
}

void WriteBuffer(const unsigned char* buffer, int length, std::FILE* stream) {
    if (length > 0)
        fwrite_unlocked(buffer, 1, static_cast<std::size_t>(length), stream);
}

std::uint32_t ReadVarLen(std::FILE* stream) {
    StdioStream in(stream);
    return ReadVarLenFrom(in);
}

int WriteVarLen(std::uint32_t value, std::FILE* stream) {
    StdioStream out(stream);
    return WriteVarLenTo(value, out);
}

std::uint32_t ReadBigEndian(std::FILE* stream, int width, std::FILE* echo) {
    StdioStream in(stream);
    if (!echo)
        return ReadBigEndianField(in, width, static_cast<StdioStream*>(nullptr));
    StdioStream to(echo);
    return ReadBigEndianField(in, width, &to);
}

std::uint32_t SwapToBigEndian32(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::big)
        return value;
    return __builtin_bswap32(value);
}

std::uint16_t SwapToBigEndian16(std::uint16_t value) {
    if constexpr (std::endian::native == std::endian::big)
        return value;
    return __builtin_bswap16(value);
}

}  // namespace midi
