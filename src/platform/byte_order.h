// Big-endian fields in memory, the byte order of every MIDI and database format here: written
// with PutBigEndian, read with platform::ByteCursor (byte_cursor.h).
#pragma once

#include <cstdint>

// Stores the low `width` bytes of value in buffer[0..width-1], most significant first.
void PutBigEndian(std::uint32_t value, unsigned char* buffer, int width);
