#include "platform/byte_order.h"

void PutBigEndian(std::uint32_t value, unsigned char* buffer, int width) {
    for (int i = width - 1; i >= 0; --i) {
        // Bytes above the fourth of a 32-bit value are zero.
        *buffer++ = i < 4 ? static_cast<unsigned char>(value >> (8 * i)) : 0;
    }
}
