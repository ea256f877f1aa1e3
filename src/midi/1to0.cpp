#include "midi/1to0.h"

#include <cstdio>
#include <utility>

#include "midi/conversion_files.h"
#include "midi/smf_format.h"
#include "midi/stream.h"

namespace {

// Skips `count` bytes; false when the stream ends first.
bool Skip(std::uint32_t count, std::FILE* stream) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ReadByte(stream) == kEndOfStream)
            return false;
    }
    return true;
}

// Reads a delta time; false when the track ends inside it (or before it).
bool ReadDelta(std::FILE* track, std::uint32_t* delta) {
    *delta = ReadVarLen(track);
    return !AtEndOfStream(track);
}

// Copies a variable-length count and that many bytes; the bytes written, or kMergeBroken.
int CopyCounted(std::FILE* track, std::FILE* output) {
    std::uint32_t length = ReadVarLen(track);
    if (AtEndOfStream(track))
        return kMergeBroken;
    int m = WriteVarLen(length, output);
    if (CopyBytes(static_cast<long>(length), track, output) != static_cast<long>(length))
        return kMergeBroken;
    return m + static_cast<int>(length);
}

}  // namespace

MergeState g_mergeState;

namespace {

// The events at 0xF0 and above that are not treated like channel events: SysEx, song
// position and select, and meta events. Each makes the output status invalid.
int MergeSystemEvent(int b, std::FILE* track, std::FILE* output) {
    TheMergeState().outputStatusValid = false;
    if (b == kSysexStart || b == kSysexEnd) {
        WriteByte(b, output);
        int body = CopyCounted(track, output);
        return body == kMergeBroken ? kMergeBroken : 1 + body;
    }
    if (b == kSongPosition || b == kSongSelect) {
        WriteByte(b, output);
        int count = b == kSongPosition ? 2 : 1;
        return CopyBytes(count, track, output) == count ? 1 + count : kMergeBroken;
    }
    // A meta event.
    int type = ReadByte(track);
    if (type == kEndOfStream)
        return kMergeBroken;
    bool dropped = (type >= kMetaFirstText && type <= kMetaLastText) ||
                   type == kMetaChannelPrefix || type == kMetaEndOfTrack;
    if (dropped) {
        // The count is read as a variable-length quantity for every dropped kind: for the
        // channel prefix (count 1) and End of Track (count 0) that is the one byte a valid file
        // has, and a damaged count cannot make the reading lose its place.
        std::uint32_t length = ReadVarLen(track);
        if (AtEndOfStream(track) || !Skip(length, track))
            return kMergeBroken;
        return type == kMetaEndOfTrack ? kMergeEndOfTrack : kMergeDropped;
    }
    WriteByte(kMetaEvent, output);
    WriteByte(type, output);
    int body = CopyCounted(track, output);
    return body == kMergeBroken ? kMergeBroken : 2 + body;
}

// The body of CopyMergeEvent, inlined into the merge loop, which runs it once per event of
// every pass.
inline __attribute__((always_inline)) int MergeEvent(std::FILE* track, std::FILE* output,
                                                     int trackNumber) {
    MergeState& s = TheMergeState();
    int b = ReadByte(track);
    if (b == kEndOfStream)
        return kMergeBroken;

    // Channel events are nearly all of a song: the rest is decided apart. (0xF1, 0xF4..0xF6
    // and 0xF8..0xFE are copied like channel events.)
    if (b >= kSysexStart && (b == kSysexStart || b == kSysexEnd || b == kSongPosition ||
                             b == kSongSelect || b == kMetaEvent))
        return MergeSystemEvent(b, track, output);

    int result;
    int dataToCopy;
    if (b & kStatusBit) {
        WriteByte(b, output);
        s.outputStatusValid = true;
        s.outputStatus = b;
        s.runningStatus[trackNumber] = b;
        result = 1;
        dataToCopy = DataBytesFor(b);
    } else {
        int status = s.runningStatus[trackNumber];
        // A data byte with no status in force: nothing sound can be written for it.
        if (status == 0)
            return kMergeBroken;
        if (status == s.outputStatus && s.outputStatusValid) {
            WriteByte(b, output);
            result = 1;
        } else {
            WriteByte(status, output);
            WriteByte(b, output);
            s.outputStatus = status;
            s.outputStatusValid = true;
            result = 2;
        }
        dataToCopy = DataBytesFor(status) - 1;
    }
    // One or two data bytes: copied here rather than through CopyBytes, since this is the
    // innermost step of every pass.
    for (int i = 0; i < dataToCopy; ++i) {
        int d = ReadByte(track);
        if (d == kEndOfStream)
            return kMergeBroken;
        WriteByte(d, output);
    }
    return result + dataToCopy;
}

}  // namespace

int CopyMergeEvent(std::FILE* track, std::FILE* output, int trackNumber) {
    return MergeEvent(track, output, trackNumber);
}

namespace {

constexpr int kTrack1 = 1;
constexpr int kTrack2 = 2;

// Where the next delta of the merged body goes in the output work file.
long BodyPosition(const MergeState& s) {
    return kChunkHeaderSize + static_cast<long>(s.byteTotal);
}

// Writes delta and one event of `track`; on anything but a written event the delta (and
// whatever part of the event was written) is taken back. Returns CopyMergeEvent's result.
int WriteTimedEvent(std::uint32_t delta, std::FILE* track, std::FILE* output, int trackNumber) {
    MergeState& s = TheMergeState();
    int n = WriteVarLen(delta, output);
    int r = MergeEvent(track, output, trackNumber);
    if (r > 0) {
        s.byteTotal += static_cast<std::uint32_t>(n + r);
    } else {
        std::fseek(output, BodyPosition(s), SEEK_SET);
    }
    return r;
}

// Merges track 1 (the accumulated track in work A, rewound) with the next track of the source,
// whose chunk header has already been read into `sourceHeader`, into work B. Returns false when
// the source track was broken: the source has then lost its place (or is exhausted), and no
// further track can be found in it.
bool MergePair(std::FILE* a, std::FILE* source, std::FILE* b, const unsigned char* sourceHeader) {
    MergeState& s = TheMergeState();
    s = MergeState{};

    // The chunk header of B: the source track's type and A's length. Nothing reads these
    // 8 bytes again; they only keep the body where every pass expects it.
    WriteBuffer(sourceHeader, kChunkTypeSize, b);
    ReadBigEndian(a, kChunkTypeSize);
    ReadBigEndian(a, kChunkLengthSize, b);

    std::uint32_t delta[3] = {0, 0, 0};
    bool open1 = ReadDelta(a, &delta[kTrack1]);
    bool open2 = ReadDelta(source, &delta[kTrack2]);
    std::FILE* streams[3] = {nullptr, a, source};
    bool sourceIntact = open2;

    while (open1 && open2) {
        int picked = delta[kTrack2] < delta[kTrack1] ? kTrack2 : kTrack1;
        int other = picked == kTrack1 ? kTrack2 : kTrack1;
        std::uint32_t d = delta[picked];
        int r = WriteTimedEvent(d, streams[picked], b, picked);
        if (r > 0) {
            delta[other] -= d;
            if (!ReadDelta(streams[picked], &delta[picked]))
                (picked == kTrack1 ? open1 : open2) = false;
        } else if (r == kMergeDropped) {
            std::uint32_t next;
            if (ReadDelta(streams[picked], &next)) {
                delta[picked] = d + next;
            } else {
                (picked == kTrack1 ? open1 : open2) = false;
            }
        } else {
            if (picked == kTrack2 && r == kMergeBroken)
                sourceIntact = false;
            (picked == kTrack1 ? open1 : open2) = false;
        }
    }

    if (open1 || open2) {
        int left = open1 ? kTrack1 : kTrack2;
        std::uint32_t p = delta[left];
        for (;;) {
            int r = WriteTimedEvent(p, streams[left], b, left);
            std::uint32_t next;
            if (r < 0 || !ReadDelta(streams[left], &next)) {
                if (left == kTrack2 && r != kMergeEndOfTrack)
                    sourceIntact = false;
                break;
            }
            p = r > 0 ? next : p + next;
        }
    }

    // End of Track right after the last event written: the time from there to the later End
    // of Track of the two tracks is not kept.
    WriteBuffer(kEndOfTrackEvent, sizeof kEndOfTrackEvent, b);
    s.byteTotal += sizeof kEndOfTrackEvent;
    return sourceIntact;
}

// The conversion proper, on an open file set; EndConversion is the caller's.
int Convert(ConversionFiles& f) {
    std::FILE* src = f.source;
    std::FILE* dst = f.destination;

    // "MThd" and the header length, echoed; the format's high byte copied, its low byte read.
    CopyBytes(kChunkTypeSize, src, dst);
    std::uint32_t headerLength = ReadBigEndian(src, kChunkLengthSize, dst);
    CopyBytes(1, src, dst);
    int formatLow = ReadByte(src);
    if (formatLow == kEndOfStream)
        return kConvertFailed;
    if (formatLow != 1) {
        std::printf("File is not type 1. Type: %d\n", formatLow);
        return kNotType1;
    }
    WriteByte(0x00, dst);

    std::uint32_t trackCount = ReadBigEndian(src, kFieldSize16);
    WriteByte(0x00, dst);
    WriteByte(0x01, dst);
    // The division and any further header bytes, unchanged. A header too short to hold the
    // division, or one that runs past the end of the file, is damaged.
    if (AtEndOfStream(src) || headerLength < kPlainHeaderLength)
        return kConvertFailed;
    long rest = static_cast<long>(headerLength) - 4;
    if (CopyBytes(rest, src, dst) != rest)
        return kConvertFailed;
    // No track: nothing to merge and nothing to play.
    if (trackCount == 0)
        return kConvertFailed;

    WriteBuffer(reinterpret_cast<const unsigned char*>("MTrk"), kChunkTypeSize, dst);

    // The first track, whole, to work A.
    std::FILE* a = f.workA;
    std::FILE* b = f.workB;
    CopyBytes(kChunkTypeSize, src, a);
    std::uint32_t firstLength = ReadBigEndian(src, kChunkLengthSize, a);
    if (AtEndOfStream(src))
        return kConvertFailed;
    if (CopyBytes(static_cast<long>(firstLength), src, a) != static_cast<long>(firstLength))
        return kConvertFailed;
    std::rewind(a);

    std::uint32_t total = firstLength;
    for (std::uint32_t i = 1; i < trackCount; ++i) {
        // The next track's chunk header; a source that has no further whole one has no
        // further track, and the merging ends.
        unsigned char header[kChunkHeaderSize];
        int got = 0;
        for (; got < kChunkHeaderSize; ++got) {
            int c = ReadByte(src);
            if (c == kEndOfStream)
                break;
            header[got] = static_cast<unsigned char>(c);
        }
        if (got < kChunkHeaderSize)
            break;
        bool intact = MergePair(a, src, b, header);
        total = TheMergeState().byteTotal;
        std::rewind(a);
        std::rewind(b);
        std::swap(a, b);
        if (!intact)
            break;
    }

    unsigned char length[kChunkLengthSize];
    PutBigEndian(total, length, kChunkLengthSize);
    WriteBuffer(length, kChunkLengthSize, dst);
    Skip(kChunkHeaderSize, a);
    CopyBytes(static_cast<long>(total), a, dst);
    // A write that failed (a full disk) must not pass for a converted file.
    if (std::ferror(f.workA) || std::ferror(f.workB) || std::fflush(dst) != 0 || std::ferror(dst))
        return kConvertFailed;
    return kConverted;
}

}  // namespace

int ConvertType1ToType0(const std::string& sourcePath, const std::string& destinationPath,
                        const ui::Dialog* owner) {
    if (!BeginConversion(sourcePath, destinationPath, "1to0", owner))
        return kConvertFailed;
    int result = Convert(TheConversionFiles());
    EndConversion(result == kConverted);
    return result;
}
