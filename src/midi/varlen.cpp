#include <cstdio>

#include "midi/stream.h"

// The rest of a quantity whose first byte (`first`, or kEndOfStream) was read by ReadVarLen.
std::uint32_t ReadVarLenSlow(std::FILE* stream, int first) {
    std::uint32_t value = 0;
    for (int c = first;; c = ReadByte(stream)) {
        // The end of the stream ends the quantity with what was read so far; it never adds the
        // 7 bits of a byte that is not there.
        if (c == kEndOfStream)
            return value;
        value = (value << 7) + (static_cast<std::uint32_t>(c) & 0x7F);
        if ((c & 0x80) == 0)
            return value;
    }
}

int WriteVarLenSlow(std::uint32_t value, std::FILE* stream) {
    // Groups of 7 bits, least significant first in `groups`, then written most significant
    // first. A 32-bit value has at most five groups; values above 0x0FFFFFFF, which only a
    // damaged file can produce, get their fifth byte instead of being cut.
    unsigned char groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = count - 1; i > 0; --i) WriteByte(groups[i] | 0x80, stream);
    WriteByte(groups[0], stream);
    return count;
}
