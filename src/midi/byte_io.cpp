#include <cstdio>

#include "midi/stream.h"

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
