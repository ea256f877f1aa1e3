#include "midi/1to0.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "midi/buffered_stream.h"
#include "midi/conversion_files.h"
#include "midi/smf_format.h"
#include "midi/stream.h"

MergeState g_mergeState;

namespace {

// The event copy below is written once for two kinds of stream: the stdio streams of
// CopyMergeEvent, and the buffered streams of the conversion, whose byte loops it runs once per
// event of every pass. Both read and write the same bytes in the same order.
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
long CopyTo(BufferedReader& from, long count, BufferedWriter& to) {
    return from.CopyTo(count, to);
}

#define SORVANE_INLINE inline __attribute__((always_inline))

constexpr int kTrack1 = 1;
constexpr int kTrack2 = 2;

// The merge loop reads and writes through cursors: the positions of its buffered streams
// copied into locals, so that they live in registers instead of being stored and loaded again
// for every byte. A cursor hands its position back to its stream around anything that is not
// inlined (a refill, a flush, a rare event) and takes it again after.
struct ReadCursor {
    BufferedReader* stream;
    const Octet* next;
    const Octet* end;

    explicit ReadCursor(BufferedReader& s) : stream(&s), next(s.Next()), end(s.End()) {}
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
    BufferedWriter* stream;
    Octet* next;
    Octet* end;

    // The most a timed channel event writes through a cursor: a delta of up to two bytes
    // (longer ones go through the stream), an inserted status, the status or first data
    // byte, a second data byte.
    static constexpr std::ptrdiff_t kEventRoom = 8;

    explicit WriteCursor(BufferedWriter& s) : stream(&s), next(s.Next()), end(s.End()) {}
    // Makes room for one timed event, so that the writes of it need not look.
    SORVANE_INLINE void Reserve() {
        if (end - next < kEventRoom) {
            Release();
            stream->Flush();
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
// position and select, and meta events. Each makes the output status invalid.
// The caller has made the output status invalid.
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

// CopyMergeEvent on either kind of stream.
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
        s.outputStatusValid = false;
        return MergeSystemEvent(b, track, output);
    }

    int result;
    int dataToCopy;
    if (b & kStatusBit) {
        output.Put(b);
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
            output.Put(b);
            result = 1;
        } else {
            output.Put(status);
            output.Put(b);
            s.outputStatus = status;
            s.outputStatusValid = true;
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
            // Back to where the delta went: the 8 chunk-header bytes and the body so far.
            out.TakeBack(kChunkHeaderSize + static_cast<std::uint64_t>(s.byteTotal));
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

// One pairwise merge: track 1 (the accumulated track) from work A, track 2 from the source,
// the merged track to work B; `sourceHeader` holds the source track's chunk header, already
// read. Fills `state` (the merge state) as it goes. Returns false when the source track was
// broken: the source has then lost its place (or is exhausted), and no further track can be
// found in it.
bool PairMerge(BufferedReader& a, BufferedReader& source, BufferedWriter& b,
               const unsigned char* sourceHeader, MergeState& state) {
    // The chunk header of B: the source track's type and A's length. Nothing reads these
    // 8 bytes again; they only keep the body where every pass expects it.
    b.Write(sourceHeader, kChunkTypeSize);
    a.Skip(kChunkTypeSize);
    for (int i = 0; i < kChunkLengthSize; ++i) {
        int c = a.Get();
        if (c == kEndOfStream)
            break;
        b.Put(c);
    }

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

// Reads a big-endian field as ReadBigEndian does, echoing each byte read to `echo`.
std::uint32_t ReadBigEndianFrom(BufferedReader& in, int width, BufferedWriter* echo) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        int c = in.Get();
        if (c == kEndOfStream)
            break;
        value = (value << 8) + static_cast<std::uint32_t>(c);
        if (echo)
            echo->Put(c);
    }
    return value;
}

// Hands a work file's bytes to the file and puts it back at its start for the next pass.
// False when a write failed (a full disk): what the file holds then is not the track.
bool FinishWorkFile(BufferedWriter& writer, std::FILE* stream) {
    writer.Flush();
    bool good = std::fflush(stream) == 0 && !std::ferror(stream);
    std::rewind(stream);
    return good;
}

// Reads chunk headers until that of a track ("MTrk"), skipping every other chunk by its
// length, as the MIDI file standard tells readers to. False when the source holds no further
// whole track chunk header.
bool ReadTrackHeader(BufferedReader& src, unsigned char (&header)[kChunkHeaderSize]) {
    for (;;) {
        for (int got = 0; got < kChunkHeaderSize; ++got) {
            int c = src.Get();
            if (c == kEndOfStream)
                return false;
            header[got] = static_cast<unsigned char>(c);
        }
        if (std::memcmp(header, "MTrk", kChunkTypeSize) == 0)
            return true;
        std::uint32_t length = 0;
        for (int i = kChunkTypeSize; i < kChunkHeaderSize; ++i) length = (length << 8) | header[i];
        if (src.Skip(static_cast<long>(length)) != static_cast<long>(length))
            return false;
    }
}

int Convert(ConversionFiles& f, BufferedReader& src, BufferedWriter& dst,
            const CancelCheck& cancelled);

// The conversion proper, on an open file set; EndConversion is the caller's.
int Convert(ConversionFiles& f, const CancelCheck& cancelled) {
    BufferedReader src(f.source);
    BufferedWriter dst(f.destination);
    int result = Convert(f, src, dst, cancelled);
    // A destination that is removed gets no more bytes.
    if (result != kConverted)
        dst.Discard();
    return result;
}

int Convert(ConversionFiles& f, BufferedReader& src, BufferedWriter& dst,
            const CancelCheck& cancelled) {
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

    // The first track, whole, to work A. (Work B is made for the first merge.)
    std::FILE* a = WorkStreamA();
    if (!a)
        return kConvertFailed;
    std::FILE* b = nullptr;
    std::uint32_t firstLength;
    {
        BufferedWriter toA(a);
        unsigned char header[kChunkHeaderSize];
        if (!ReadTrackHeader(src, header))
            return kConvertFailed;
        toA.Write(header, kChunkHeaderSize);
        firstLength = 0;
        for (int i = kChunkTypeSize; i < kChunkHeaderSize; ++i)
            firstLength = (firstLength << 8) | header[i];
        if (src.CopyTo(static_cast<long>(firstLength), toA) != static_cast<long>(firstLength))
            return kConvertFailed;
        if (!FinishWorkFile(toA, a))
            return kConvertFailed;
    }

    std::uint32_t total = firstLength;
    for (std::uint32_t i = 1; i < trackCount; ++i) {
        // The next track's chunk header; a source that has no further whole one has no
        // further track, and the merging ends.
        // A pass is short, but a file may have tens of thousands of them.
        if (cancelled && cancelled())
            return kConvertCancelled;
        unsigned char header[kChunkHeaderSize];
        if (!ReadTrackHeader(src, header))
            break;
        if (!b && !(b = WorkStreamB()))
            return kConvertFailed;
        bool intact;
        {
            BufferedReader fromA(a);
            BufferedWriter toB(b);
            intact = PairMerge(fromA, src, toB, header, TheMergeState());
            if (!FinishWorkFile(toB, b))
                return kConvertFailed;
        }
        total = TheMergeState().byteTotal;
        std::rewind(a);
        std::swap(a, b);
        if (!intact)
            break;
    }

    unsigned char length[kChunkLengthSize];
    PutBigEndian(total, length, kChunkLengthSize);
    dst.Write(length, kChunkLengthSize);
    {
        BufferedReader fromA(a);
        fromA.Skip(kChunkHeaderSize);
        fromA.CopyTo(static_cast<long>(total), dst);
    }
    dst.Flush();
    // A write that failed (a full disk) must not pass for a converted file.
    if (std::ferror(a) || std::fflush(f.destination) != 0 || std::ferror(f.destination))
        return kConvertFailed;
    return kConverted;
}

}  // namespace

int ConvertType1ToType0(const std::string& sourcePath, const std::string& destinationPath,
                        const ui::Dialog* owner, const CancelCheck& cancelled) {
    // The work files are made only once the source has shown itself to be format 1.
    if (!BeginConversion(sourcePath, destinationPath, "1to0", owner, WorkFiles::OnDemand))
        return kConvertFailed;
    int result = Convert(TheConversionFiles(), cancelled);
    EndConversion(result == kConverted);
    return result;
}
