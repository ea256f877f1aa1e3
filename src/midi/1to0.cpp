#include "midi/1to0.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "midi/conversion_files.h"
#include "midi/memory_stream.h"
#include "midi/smf_format.h"
#include "midi/stream.h"
#include "midi/track_merge.h"

MergeState g_mergeState;

namespace {

// The event copy below is written once for two kinds of stream: the stdio streams of
// CopyMergeEvent, and the memory streams of the pairwise merge, whose byte loops it runs once
// per event of every pass. Both read and write the same bytes in the same order.
struct StdioReader {
    std::FILE* stream;
    int Get() { return ReadByte(stream); }
    bool AtEnd() const { return AtEndOfStream(stream); }
    long Skip(long count) {
        long skipped = 0;
        while (skipped < count && ReadByte(stream) != kEndOfStream) ++skipped;
        return skipped;
    }
};
struct StdioWriter {
    std::FILE* stream;
    void Put(int value) { WriteByte(value, stream); }
};
long CopyTo(StdioReader& from, long count, StdioWriter& to) {
    return CopyBytes(count, from.stream, to.stream);
}
long CopyTo(MemoryReader& from, long count, MemoryWriter& to) {
    return from.CopyTo(count, to);
}

#define SORVANE_INLINE inline __attribute__((always_inline))

constexpr int kTrack1 = 1;
constexpr int kTrack2 = 2;

// The merge loop reads and writes through cursors: the positions of its memory streams copied
// into locals, so that they live in registers instead of being stored and loaded again for
// every byte. A cursor hands its position back to its stream around anything that is not
// inlined (growing the output, a rare event) and takes it again after.
struct ReadCursor {
    MemoryReader* stream;
    const Octet* next;
    const Octet* end;

    explicit ReadCursor(MemoryReader& s) : stream(&s), next(s.Next()), end(s.End()) {}
    SORVANE_INLINE int Get() {
        if (next != end)
            return static_cast<int>(*next++);
        Release();
        int c = stream->Get();
        Take();
        return c;
    }
    bool AtEnd() const { return stream->AtEnd(); }
    SORVANE_INLINE void Release() { stream->SetNext(next); }
    SORVANE_INLINE void Take() {
        next = stream->Next();
        end = stream->End();
    }
};

struct WriteCursor {
    MemoryWriter* stream;
    Octet* next;
    Octet* end;

    // The most a timed channel event writes through a cursor: a delta of up to two bytes
    // (longer ones go through the stream), an inserted status, the status or first data
    // byte, a second data byte.
    static constexpr std::ptrdiff_t kEventRoom = 8;

    explicit WriteCursor(MemoryWriter& s) : stream(&s), next(s.Next()), end(s.End()) {}
    // Makes room for one timed event, so that the writes of it need not look.
    SORVANE_INLINE void Reserve() {
        if (end - next < kEventRoom) {
            Release();
            stream->Room(kEventRoom);
            Take();
        }
    }
    SORVANE_INLINE void Put(int value) { *next++ = static_cast<Octet>(value); }
    SORVANE_INLINE void TakeBack(std::uint64_t position) {
        Release();
        stream->TakeBack(position);
        Take();
    }
    SORVANE_INLINE void Release() { stream->SetNext(next); }
    SORVANE_INLINE void Take() {
        next = stream->Next();
        end = stream->End();
    }
};

using ::ReadVarLenFrom;
using ::WriteVarLenTo;

// ReadVarLenFrom and WriteVarLenTo whole, for the cursors: nothing of them may go out of line
// with a cursor, and deltas of two bytes are common.
SORVANE_INLINE std::uint32_t ReadVarLenFrom(ReadCursor& in) {
    std::uint32_t value = 0;
    for (;;) {
        int c = in.Get();
        if (c == kEndOfStream)
            return value;
        value = (value << 7) + (static_cast<std::uint32_t>(c) & 0x7F);
        if ((c & 0x80) == 0)
            return value;
    }
}

SORVANE_INLINE int WriteVarLenTo(std::uint32_t value, WriteCursor& out) {
    if (value < 0x80) {
        out.Put(static_cast<int>(value));
        return 1;
    }
    if (value < 0x4000) {
        out.Put(static_cast<int>(0x80 | (value >> 7)));
        out.Put(static_cast<int>(value & 0x7F));
        return 2;
    }
    out.Release();
    int n = WriteVarLenRest(value, *out.stream);
    out.Take();
    return n;
}

// Reads a delta time; false when the track ends inside it (or before it).
template <class Reader>
inline __attribute__((always_inline)) bool ReadDelta(Reader& track, std::uint32_t* delta) {
    *delta = ReadVarLenFrom(track);
    return !track.AtEnd();
}

// Copies a variable-length count and that many bytes; the bytes written, or kMergeBroken.
template <class Reader, class Writer>
int CopyCounted(Reader& track, Writer& output) {
    std::uint32_t length = ReadVarLenFrom(track);
    if (track.AtEnd())
        return kMergeBroken;
    int m = WriteVarLenTo(length, output);
    if (CopyTo(track, static_cast<long>(length), output) != static_cast<long>(length))
        return kMergeBroken;
    return m + static_cast<int>(length);
}

// The events at 0xF0 and above that are not treated like channel events: SysEx, song
// position and select, and meta events. Each makes the output status invalid, which the
// caller does unless the event was cut short.
template <class Reader, class Writer>
__attribute__((noinline)) int MergeSystemEvent(int b, Reader& track, Writer& output) {
    if (b == kSysexStart || b == kSysexEnd) {
        output.Put(b);
        int body = CopyCounted(track, output);
        return body == kMergeBroken ? kMergeBroken : 1 + body;
    }
    if (b == kSongPosition || b == kSongSelect) {
        output.Put(b);
        int count = b == kSongPosition ? 2 : 1;
        return CopyTo(track, count, output) == count ? 1 + count : kMergeBroken;
    }
    // A meta event.
    int type = track.Get();
    if (type == kEndOfStream)
        return kMergeBroken;
    bool dropped = (type >= kMetaFirstText && type <= kMetaLastText) ||
                   type == kMetaChannelPrefix || type == kMetaEndOfTrack;
    if (dropped) {
        // The count is read as a variable-length quantity for every dropped kind: for the
        // channel prefix (count 1) and End of Track (count 0) that is the one byte a valid file
        // has, and a damaged count cannot make the reading lose its place.
        std::uint32_t length = ReadVarLenFrom(track);
        if (track.AtEnd() || track.Skip(static_cast<long>(length)) != static_cast<long>(length))
            return kMergeBroken;
        return type == kMetaEndOfTrack ? kMergeEndOfTrack : kMergeDropped;
    }
    output.Put(kMetaEvent);
    output.Put(type);
    int body = CopyCounted(track, output);
    return body == kMergeBroken ? kMergeBroken : 2 + body;
}

// A system event through cursors: on the streams themselves.
int MergeSystemEvent(int b, ReadCursor& track, WriteCursor& output) {
    track.Release();
    output.Release();
    int r = MergeSystemEvent(b, *track.stream, *output.stream);
    track.Take();
    output.Take();
    return r;
}

// CopyMergeEvent on either kind of stream. An event cut short changes nothing of the merge
// state: the caller takes its bytes back, and the output must go on under the status it had
// before it, or the next event written may go without the status it needs.
template <class Reader, class Writer>
inline __attribute__((always_inline)) int MergeEvent(Reader& track, Writer& output, int trackNumber,
                                                     MergeState& s) {
    int b = track.Get();
    if (b == kEndOfStream)
        return kMergeBroken;

    // Channel events are nearly all of a song: the rest is decided apart. (0xF1, 0xF4..0xF6
    // and 0xF8..0xFE are copied like channel events.)
    if (b >= kSysexStart && (b == kSysexStart || b == kSysexEnd || b == kSongPosition ||
                             b == kSongSelect || b == kMetaEvent)) {
        int r = MergeSystemEvent(b, track, output);
        if (r != kMergeBroken)
            s.outputStatusValid = false;
        return r;
    }

    int status;
    int result;
    int dataToCopy;
    if (b & kStatusBit) {
        output.Put(b);
        status = b;
        result = 1;
        dataToCopy = DataBytesFor(b);
    } else {
        status = s.runningStatus[trackNumber];
        // A data byte with no status in force: nothing sound can be written for it.
        if (status == 0)
            return kMergeBroken;
        if (status == s.outputStatus && s.outputStatusValid) {
            output.Put(b);
            result = 1;
        } else {
            output.Put(status);
            output.Put(b);
            result = 2;
        }
        dataToCopy = DataBytesFor(status) - 1;
    }
    // The data bytes: one or two, or none when a one-byte event under running status has
    // its one already.
    if (dataToCopy > 0) {
        int d = track.Get();
        if (d == kEndOfStream)
            return kMergeBroken;
        output.Put(d);
        if (dataToCopy > 1) {
            d = track.Get();
            if (d == kEndOfStream)
                return kMergeBroken;
            output.Put(d);
        }
    }
    s.outputStatus = status;
    s.outputStatusValid = true;
    s.runningStatus[trackNumber] = status;
    return result + dataToCopy;
}

}  // namespace

int CopyMergeEvent(std::FILE* track, std::FILE* output, int trackNumber) {
    StdioReader in{track};
    StdioWriter out{output};
    return MergeEvent(in, out, trackNumber, TheMergeState());
}

namespace {

// One pass of the pairwise merge, with both tracks and the output behind cursors. It lives in
// the locals of one function (PairMerge below), every step inlined into it, so that its
// positions and state stay in registers.
struct MergePass {
    ReadCursor& a;
    ReadCursor& source;
    WriteCursor& out;
    MergeState& s;
    std::uint32_t delta[3];  // pending deltas by track number (index 0 unused)
    bool open[3];
    bool sourceIntact;

    template <int T>
    SORVANE_INLINE ReadCursor& Track() {
        return T == kTrack1 ? a : source;
    }

    // Writes delta and one event of track T; on anything but a written event the delta (and
    // whatever part of the event was written) is taken back. Returns the event copy's result.
    template <int T>
    SORVANE_INLINE int WriteTimedEvent(std::uint32_t d) {
        out.Reserve();
        int n = WriteVarLenTo(d, out);
        int r = MergeEvent(Track<T>(), out, T, s);
        if (r > 0) {
            s.byteTotal += static_cast<std::uint32_t>(n + r);
        } else {
            out.TakeBack(static_cast<std::uint64_t>(s.byteTotal));
        }
        return r;
    }

    // One step with both tracks open: the event of track T, then its next delta.
    template <int T>
    SORVANE_INLINE void Step() {
        constexpr int kOther = T == kTrack1 ? kTrack2 : kTrack1;
        std::uint32_t d = delta[T];
        int r = WriteTimedEvent<T>(d);
        if (r > 0) {
            delta[kOther] -= d;
            if (!ReadDelta(Track<T>(), &delta[T]))
                open[T] = false;
        } else if (r == kMergeDropped) {
            std::uint32_t next;
            if (ReadDelta(Track<T>(), &next)) {
                delta[T] = d + next;
            } else {
                open[T] = false;
            }
        } else {
            if (T == kTrack2 && r == kMergeBroken)
                sourceIntact = false;
            open[T] = false;
        }
    }

    // One track left: the rest of it.
    template <int T>
    SORVANE_INLINE void Rest() {
        std::uint32_t p = delta[T];
        for (;;) {
            int r = WriteTimedEvent<T>(p);
            std::uint32_t next;
            if (r < 0 || !ReadDelta(Track<T>(), &next)) {
                if (T == kTrack2 && r != kMergeEndOfTrack)
                    sourceIntact = false;
                break;
            }
            p = r > 0 ? next : p + next;
        }
    }

    SORVANE_INLINE void Run() {
        open[kTrack1] = ReadDelta(a, &delta[kTrack1]);
        open[kTrack2] = ReadDelta(source, &delta[kTrack2]);
        sourceIntact = open[kTrack2];
        // Both tracks open: the smaller pending delta goes first, track 1 on a tie.
        while (open[kTrack1] && open[kTrack2]) {
            if (delta[kTrack2] < delta[kTrack1]) {
                Step<kTrack2>();
            } else {
                Step<kTrack1>();
            }
        }
        if (open[kTrack1]) {
            Rest<kTrack1>();
        } else if (open[kTrack2]) {
            Rest<kTrack2>();
        }
    }
};

// One pairwise merge: track 1 (the body of the tracks merged so far) from `a`, track 2 from the
// source, the merged body to `b`. Returns false when the source track was broken: the source
// has then lost its place (or is exhausted), and no further track can be found in it.
bool PairMerge(MemoryReader& a, MemoryReader& source, MemoryWriter& b, MergeState& state) {
    MergeState s;
    ReadCursor fromA(a);
    ReadCursor fromSource(source);
    WriteCursor toB(b);
    MergePass pass{fromA, fromSource, toB, s, {0, 0, 0}, {false, false, false}, false};
    pass.Run();
    fromA.Release();
    fromSource.Release();
    toB.Release();

    // End of Track right after the last event written: the time from there to the later End
    // of Track of the two tracks is not kept.
    b.Write(kEndOfTrackEvent, sizeof kEndOfTrackEvent);
    s.byteTotal += sizeof kEndOfTrackEvent;
    state = s;
    return pass.sourceIntact;
}

std::uint32_t ChunkLength(const unsigned char (&header)[kChunkHeaderSize]) {
    std::uint32_t length = 0;
    for (int i = kChunkTypeSize; i < kChunkHeaderSize; ++i) length = (length << 8) | header[i];
    return length;
}

// The merge of the tracks after the first, pairwise: each further track of the source merged
// with the body of the tracks before it into a new body. `body` holds the first track's body
// and receives the merged one. This is the merge as the format describes it, and every file
// converts by it; the single pass below gives the same bytes in one go where it can.
int MergePairwise(MemoryReader& src, std::uint32_t tracksLeft, std::vector<unsigned char>& body,
                  const CancelCheck& cancelled) {
    std::vector<unsigned char> next;
    for (std::uint32_t i = 0; i < tracksLeft; ++i) {
        // A pass is short, but a file may have tens of thousands of them.
        if (cancelled && cancelled())
            return kConvertCancelled;
        // The next track's chunk header; a source that has no further whole one has no
        // further track, and the merging ends.
        unsigned char header[kChunkHeaderSize];
        if (!ReadTrackHeader(src, header))
            break;
        bool intact;
        {
            MemoryReader fromA(AsOctets(body.data()), AsOctets(body.data() + body.size()));
            MemoryWriter toB(next, body.size() + body.size() / 2 + 64);
            intact = PairMerge(fromA, src, toB, TheMergeState());
            toB.Finish();
        }
        body.swap(next);
        if (!intact)
            break;
    }
    return kConverted;
}

}  // namespace

bool ReadTrackHeader(MemoryReader& src, unsigned char (&header)[kChunkHeaderSize]) {
    for (;;) {
        for (int got = 0; got < kChunkHeaderSize; ++got) {
            int c = src.Get();
            if (c == kEndOfStream)
                return false;
            header[got] = static_cast<unsigned char>(c);
        }
        if (std::memcmp(header, "MTrk", kChunkTypeSize) == 0)
            return true;
        long length = static_cast<long>(ChunkLength(header));
        if (src.Skip(length) != length)
            return false;
    }
}

int MergeTracksPairwise(const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                        std::vector<unsigned char>& body, const CancelCheck& cancelled) {
    MemoryReader src(AsOctets(tracks), AsOctets(tracks + size));
    return MergePairwise(src, tracksLeft, body, cancelled);
}

namespace {

// The conversion proper on the source's bytes; `out` receives the converted file.
int Convert(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out,
            MergeMethod method, const CancelCheck& cancelled) {
    MemoryReader src(AsOctets(data), AsOctets(data + size));
    MemoryWriter dst(out);
    // "MThd" and the header length, echoed; the format's high byte copied, its low byte read.
    src.CopyTo(kChunkTypeSize, dst);
    std::uint32_t headerLength = ReadBigEndianFrom(src, kChunkLengthSize, &dst);
    src.CopyTo(1, dst);
    int formatLow = src.Get();
    if (formatLow == kEndOfStream)
        return kConvertFailed;
    if (formatLow != 1) {
        std::printf("File is not type 1. Type: %d\n", formatLow);
        return kNotType1;
    }
    dst.Put(0x00);

    std::uint32_t trackCount = ReadBigEndianFrom(src, kFieldSize16, nullptr);
    dst.Put(0x00);
    dst.Put(0x01);
    // The division and any further header bytes, unchanged. A header too short to hold the
    // division, or one that runs past the end of the file, is damaged.
    if (src.AtEnd() || headerLength < kPlainHeaderLength)
        return kConvertFailed;
    long rest = static_cast<long>(headerLength) - 4;
    if (src.CopyTo(rest, dst) != rest)
        return kConvertFailed;
    // No track: nothing to merge and nothing to play.
    if (trackCount == 0)
        return kConvertFailed;
    dst.Write("MTrk", kChunkTypeSize);

    // The first track, whole.
    unsigned char header[kChunkHeaderSize];
    if (!ReadTrackHeader(src, header))
        return kConvertFailed;
    std::uint32_t firstLength = ChunkLength(header);
    const Octet* first = src.Next();
    if (src.Skip(static_cast<long>(firstLength)) != static_cast<long>(firstLength))
        return kConvertFailed;

    const auto* firstBytes = reinterpret_cast<const unsigned char*>(first);
    const auto* later = reinterpret_cast<const unsigned char*>(src.Next());
    std::size_t laterSize = static_cast<std::size_t>(data + size - later);
    // The track length stands before the body, which is only counted once merged; the one-pass
    // merge writes the body straight after it.
    const std::size_t lengthAt = static_cast<std::size_t>(dst.Position());
    const unsigned char noLength[kChunkLengthSize] = {};
    dst.Write(noLength, kChunkLengthSize);
    dst.Finish();
    int result = kConverted;
    if (trackCount == 1) {
        // One track: copied as it is, text events included.
        out.insert(out.end(), firstBytes, firstBytes + firstLength);
    } else if (method == MergeMethod::Pairwise ||
               !MergeTracksInOnePass(firstBytes, firstLength, later, laterSize, trackCount - 1, out,
                                     cancelled, &result)) {
        std::vector<unsigned char> body(firstBytes, firstBytes + firstLength);
        result = MergeTracksPairwise(later, laterSize, trackCount - 1, body, cancelled);
        out.insert(out.end(), body.begin(), body.end());
    }
    if (result != kConverted)
        return result;
    // The body's length (with no merge, that of the first track: one track, or no second one
    // found).
    PutBigEndian(static_cast<std::uint32_t>(out.size() - lengthAt - kChunkLengthSize),
                 out.data() + lengthAt, kChunkLengthSize);
    return kConverted;
}

}  // namespace

int ConvertType1ToType0(std::span<const unsigned char> source, std::vector<unsigned char>& out,
                        const CancelCheck& cancelled, MergeMethod method) {
    int result = Convert(source.data(), source.size(), out, method, cancelled);
    if (result != kConverted)
        out.clear();
    return result;
}

int ConvertType1ToType0(const std::string& sourcePath, const std::string& destinationPath,
                        const ui::Dialog* owner, const CancelCheck& cancelled) {
    // The header is read before anything is made: a file that is not format 1 makes nothing.
    std::optional<std::vector<unsigned char>> source = ReadConversionSource(sourcePath);
    if (!source)
        return kConvertFailed;
    std::vector<unsigned char> out;
    int result = ConvertType1ToType0(*source, out, cancelled);
    if (result == kConverted && !WriteConversionResult(out, destinationPath, "1to0", owner))
        return kConvertFailed;
    return result;
}
