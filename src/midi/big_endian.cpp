/*
 * Reads big-endian numbers from a stdio stream, optionally echoing their bytes, and swaps integers
 * between host and big-endian order.
 */
#include <bit>
#include <cstdio>

#include "midi/stream.h"

std::uint32_t ReadBigEndian(std::FILE* stream, int width, std::FILE* echo) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        int c = ReadByte(stream);
        // When the data ends early, the value holds just the bytes read: 12 34 with width 4 gives
        // 0x1234.
        if (c == kEndOfStream)
            break;
        value = (value << 8) + static_cast<std::uint32_t>(c);
        if (echo)
            WriteByte(c, echo);
    }
    return value;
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
