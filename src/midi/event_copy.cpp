#include <cstdio>

#include "midi/smf_format.h"
#include "midi/stream.h"

namespace {

// Running status of the plain event copy: program-wide, never reset.
int g_copyRunningStatus = 0;

// Copies a length-prefixed body: the variable-length count, then that many bytes. Returns the
// bytes written, or kEndOfStream when the source ends first.
int CopyCountedBody(std::FILE* from, std::FILE* to) {
    std::uint32_t length = ReadVarLen(from);
    if (AtEndOfStream(from))
        return kEndOfStream;
    int m = WriteVarLen(length, to);
    long copied = CopyBytes(static_cast<long>(length), from, to);
    if (copied != static_cast<long>(length))
        return kEndOfStream;
    return m + static_cast<int>(length);
}

int CopyData(int count, std::FILE* from, std::FILE* to) {
    return CopyBytes(count, from, to) == count ? count : kEndOfStream;
}

}  // namespace

int CopyEvent(std::FILE* from, std::FILE* to) {
    int b = ReadByte(from);
    if (b == kEndOfStream)
        return kEndOfStream;
    WriteByte(b, to);

    if (b == kSysexStart || b == kSysexEnd) {
        int body = CopyCountedBody(from, to);
        return body == kEndOfStream ? kEndOfStream : 1 + body;
    }
    if (b == kSongPosition || b == kSongSelect) {
        int data = CopyData(b == kSongPosition ? 2 : 1, from, to);
        return data == kEndOfStream ? kEndOfStream : 1 + data;
    }
    if (b == kMetaEvent) {
        int type = ReadByte(from);
        if (type == kEndOfStream)
            return kEndOfStream;
        WriteByte(type, to);
        int body = CopyCountedBody(from, to);
        if (body == kEndOfStream)
            return kEndOfStream;
        return type == kMetaEndOfTrack ? 0 : 2 + body;
    }

    // A channel event (or one of the system bytes treated like one): a status byte starts it,
    // or it is a data byte under the running status.
    int missing;
    if (b & kStatusBit) {
        g_copyRunningStatus = b;
        missing = 0;
    } else {
        missing = 1;
    }
    int data = CopyData(DataBytesFor(g_copyRunningStatus) - missing, from, to);
    return data == kEndOfStream ? kEndOfStream : 1 + data;
}
