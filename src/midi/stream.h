// Byte-stream primitives of the MIDI and database code on stdio streams: binary files read and
// written one byte at a time with the unlocked calls (the program has one thread). Their
// counterparts on bytes in memory, and the readers and writers both kinds share, are in
// memory_stream.h; both are defined in stream.cpp, the event copy in event_copy.cpp.
//
// A read past the end yields kEndOfStream and never data: every primitive that copies stops
// at the end of its source, so a damaged file can never make the program invent bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/byte_order.h"

namespace midi {

constexpr int kEndOfStream = -1;

// The next byte 0..255, or kEndOfStream (the stream's end-of-file indicator is then set).
// Defined here so that the byte loops of every caller inline them.
inline int ReadByte(std::FILE* stream) {
    int c = getc_unlocked(stream);
    return c == EOF ? kEndOfStream : c;
}
// Writes the low 8 bits of value.
inline void WriteByte(int value, std::FILE* stream) {
    putc_unlocked(value & 0xFF, stream);
}
// True once a read has met the end of the stream.
inline bool AtEndOfStream(std::FILE* stream) {
    return feof_unlocked(stream) != 0;
}
// Copies up to count bytes (nothing for count <= 0); stops early at the end of the source.
// Returns the number of bytes copied.
long CopyBytes(long count, std::FILE* from, std::FILE* to);

// Variable-length quantity: 7 bits per byte, most significant group first, bit 7 set on every
// byte but the last. The reader stops at the end of the stream; bits past bit 31 are lost.
std::uint32_t ReadVarLen(std::FILE* stream);
// Writes the minimal form of value (up to 0x0FFFFFFF, four bytes); returns the bytes written.
// A larger value, which only a damaged file yields, is written in full with a fifth byte.
int WriteVarLen(std::uint32_t value, std::FILE* stream);

// Reads a big-endian field of `width` bytes; each byte read is also written to `echo` when
// one is given. Bytes past the end of the stream count as missing: the result then holds only
// the bytes that were there, and the stream's end-of-file indicator is set.
std::uint32_t ReadBigEndian(std::FILE* stream, int width, std::FILE* echo = nullptr);
void WriteBuffer(const unsigned char* buffer, int length, std::FILE* stream);

// The value with its bytes in big-endian order (for writing whole structures).
std::uint32_t SwapToBigEndian32(std::uint32_t value);
std::uint16_t SwapToBigEndian16(std::uint16_t value);

// A stdio stream in the shape the shared readers and writers of memory_stream.h take.
class StdioStream {
  public:
    explicit StdioStream(std::FILE* stream) : stream_(stream) {}

    int Get() { return ReadByte(stream_); }
    bool AtEnd() const { return AtEndOfStream(stream_); }
    void Put(int value) { WriteByte(value, stream_); }
    long CopyTo(long count, StdioStream& to) { return CopyBytes(count, stream_, to.stream_); }

  private:
    std::FILE* stream_;
};

// Copies one event of a track (its delta time has already been handled). Returns the bytes
// copied, 0 for End of Track (copied in full), or kEndOfStream when the source ended inside the
// event (the bytes of the event read so far may have been written, but nothing is invented).
// Running status is remembered across calls for the whole run of the program.
int CopyEvent(std::FILE* from, std::FILE* to);

}  // namespace midi
