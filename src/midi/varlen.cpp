#include <cstdio>

#include "midi/memory_stream.h"
#include "midi/stream.h"

namespace {

// A plain stdio stream in the shape the shared quantity reader and writer take.
struct StdioBytes {
    std::FILE* stream;
    int Get() { return ReadByte(stream); }
    void Put(int value) { WriteByte(value, stream); }
};

}  // namespace

// The rest of a quantity whose first byte (`first`, or kEndOfStream) was read by ReadVarLen.
// The end of the stream ends the quantity with what was read so far.
std::uint32_t ReadVarLenSlow(std::FILE* stream, int first) {
    StdioBytes in{stream};
    return ReadVarLenRest(in, first);
}

// Values above 0x0FFFFFFF, which only a damaged file can produce, get their fifth byte instead
// of being cut.
int WriteVarLenSlow(std::uint32_t value, std::FILE* stream) {
    StdioBytes out{stream};
    return WriteVarLenRest(value, out);
}
