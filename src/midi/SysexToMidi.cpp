#include "midi/SysexToMidi.h"

#include <cstdint>
#include <cstdio>

#include "midi/conversion_files.h"
#include "midi/smf_format.h"
#include "midi/stream.h"

namespace {

constexpr unsigned char kSysexFileHeader[] = {
    'M',  'T',  'h', 'd', 0x00, 0x00, 0x00, 0x06,  // chunk type, header length 6
    0x00, 0x00,                                    // format 0
    0x00, 0x01,                                    // one track
    0x00, 0x60,                                    // 96 ticks per quarter note
};
constexpr std::uint32_t kFirstDelta = 0;
constexpr std::uint32_t kLaterDelta = 2;

bool Convert(ConversionFiles& f) {
    std::FILE* src = f.source;
    std::FILE* a = f.workA;  // the message being read, from its 0xF0
    std::FILE* b = f.workB;  // the track body
    std::uint32_t byteTotal = 0;
    std::uint32_t count = 0;  // bytes read since the message's 0xF0, its 0xF7 included
    bool inMessage = false;
    bool first = true;

    for (int c; (c = ReadByte(src)) != kEndOfStream;) {
        if (c == kSysexStart) {
            // A new message; one still unfinished is dropped with it.
            std::rewind(a);
            WriteByte(c, a);
            count = 0;
            inMessage = true;
        } else if (!inMessage) {
            // A byte outside any message belongs to no event.
        } else if (c == kSysexEnd) {
            WriteByte(c, a);
            ++count;
            std::rewind(a);
            WriteByte(static_cast<int>(first ? kFirstDelta : kLaterDelta), b);
            first = false;
            CopyBytes(1, a, b);
            int m = WriteVarLen(count, b);
            CopyBytes(static_cast<long>(count), a, b);
            byteTotal += 1 + 1 + static_cast<std::uint32_t>(m) + count;
            // The next 0xF0 rewinds work A again before writing to it.
            inMessage = false;
        } else {
            WriteByte(c, a);
            ++count;
        }
    }

    WriteBuffer(kEndOfTrackEvent, sizeof kEndOfTrackEvent, b);
    byteTotal += sizeof kEndOfTrackEvent;

    std::rewind(b);
    std::FILE* dst = f.destination;
    WriteBuffer(kSysexFileHeader, sizeof kSysexFileHeader, dst);
    WriteBuffer(reinterpret_cast<const unsigned char*>("MTrk"), kChunkTypeSize, dst);
    unsigned char length[kChunkLengthSize];
    PutBigEndian(byteTotal, length, kChunkLengthSize);
    WriteBuffer(length, kChunkLengthSize, dst);
    CopyBytes(static_cast<long>(byteTotal), b, dst);
    // A write that failed (a full disk) must not pass for a converted file.
    return !std::ferror(a) && !std::ferror(b) && std::fflush(dst) == 0 && !std::ferror(dst);
}

}  // namespace

int ConvertSysexToMidi(const std::string& sourcePath, const std::string& destinationPath,
                       const ui::Dialog* owner) {
    if (!BeginConversion(sourcePath, destinationPath, "SysexToMidi", owner))
        return 0;
    bool ok = Convert(TheConversionFiles());
    EndConversion(ok);
    return ok ? 1 : 0;
}
