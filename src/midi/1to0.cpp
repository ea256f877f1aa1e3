#include "midi/1to0.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "midi/conversion_files.h"
#include "midi/event_scanner.h"
#include "midi/memory_stream.h"
#include "midi/merge_reading.h"
#include "midi/smf_format.h"
#include "midi/track_merge.h"
#include "platform/byte_cursor.h"
#include "platform/byte_order.h"

namespace midi {

namespace {

constexpr int kTrack1 = 1;
constexpr int kTrack2 = 2;

// Reads a delta time; false when the track ends inside it (or before it).
inline __attribute__((always_inline)) bool ReadDelta(ReadCursor& track, std::uint32_t* delta) {
    *delta = ReadVarLenFrom(track);
    return !track.AtEnd();
}

// The events at 0xF0 and above that are not treated like channel events: SysEx, song
// position and select, and meta events. Each makes the output status invalid, which the
// caller does unless the event was cut short.
__attribute__((noinline)) int MergeSystemEvent(int b, MemoryReader& track, MemoryWriter& output) {
    const EventKind kind = KindOf(b);
    if (kind == EventKind::Sysex) {
        output.Put(b);
        int body = CopyCountedBody(track, output);
        return body == kEndOfStream ? kMergeBroken : 1 + body;
    }
    if (kind == EventKind::SystemCommon) {
        output.Put(b);
        int count = SystemCommonDataBytes(b);
        return track.CopyTo(count, output) == count ? 1 + count : kMergeBroken;
    }
    // A meta event.
    int type = track.Get();
    if (type == kEndOfStream)
        return kMergeBroken;
    bool dropped = IsDroppedMeta(type) || type == kMetaEndOfTrack;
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
    int body = CopyCountedBody(track, output);
    return body == kEndOfStream ? kMergeBroken : 2 + body;
}

// A system event through cursors: on the streams themselves.
int MergeSystemEvent(int b, ReadCursor& track, WriteCursor& output) {
    track.Release();
    output.Release();
    int r = MergeSystemEvent(b, track.Stream(), output.Stream());
    track.Take();
    output.Take();
    return r;
}

// The event copy of the merge (see CopyMergeEvent), with room for a timed event reserved in
// the output. An event cut short changes nothing of the merge status: the caller takes its
// bytes back, and the output must go on under the status it had before it, or the next event
// written may go without the status it needs.
inline __attribute__((always_inline)) int MergeEvent(ReadCursor& track, WriteCursor& output,
                                                     int trackNumber, MergeStatus& s) {
    int b = track.Get();
    if (b == kEndOfStream)
        return kMergeBroken;

    // Channel events are nearly all of a song: the rest is decided apart. (0xF1, 0xF4..0xF6
    // and 0xF8..0xFE are copied like channel events.)
    if (b >= kSysexStart && KindOf(b) != EventKind::Channel) {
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

int CopyMergeEvent(MemoryReader& track, MemoryWriter& output, int trackNumber,
                   MergeStatus& status) {
    ReadCursor in(track);
    WriteCursor out(output);
    out.Reserve();
    int r = MergeEvent(in, out, trackNumber, status);
    in.Release();
    out.Release();
    return r;
}

namespace {

// One pass of the pairwise merge, with both tracks and the output behind cursors. It lives in
// the locals of one function (PairMerge below), every step inlined into it, so that its
// positions and state stay in registers.
class MergePass {
  public:
    MergePass(ReadCursor& a, ReadCursor& source, WriteCursor& out, MergeStatus& status)
        : a_(a), source_(source), out_(out), status_(status) {}

    inline __attribute__((always_inline)) void Run() {
        open_[kTrack1] = ReadDelta(a_, &delta_[kTrack1]);
        open_[kTrack2] = ReadDelta(source_, &delta_[kTrack2]);
        sourceIntact_ = open_[kTrack2];
        // Both tracks open: the smaller pending delta goes first, track 1 on a tie.
        while (open_[kTrack1] && open_[kTrack2]) {
            if (delta_[kTrack2] < delta_[kTrack1]) {
                Step<kTrack2>();
            } else {
                Step<kTrack1>();
            }
        }
        if (open_[kTrack1]) {
            Rest<kTrack1>();
        } else if (open_[kTrack2]) {
            Rest<kTrack2>();
        }
    }

    // False when the source track was broken: the source has then lost its place (or is
    // exhausted).
    bool SourceIntact() const { return sourceIntact_; }

  private:
    template <int T>
    inline __attribute__((always_inline)) ReadCursor& Track() {
        return T == kTrack1 ? a_ : source_;
    }

    // Writes delta and one event of track T; on anything but a written event the delta (and
    // whatever part of the event was written) is taken back. Returns the event copy's result.
    template <int T>
    inline __attribute__((always_inline)) int WriteTimedEvent(std::uint32_t d) {
        out_.Reserve();
        int n = WriteVarLenTo(d, out_);
        int r = MergeEvent(Track<T>(), out_, T, status_);
        if (r > 0) {
            byteTotal_ += static_cast<std::uint32_t>(n + r);
        } else {
            out_.TakeBack(static_cast<std::uint64_t>(byteTotal_));
        }
        return r;
    }

    // One step with both tracks open: the event of track T, then its next delta.
    template <int T>
    inline __attribute__((always_inline)) void Step() {
        constexpr int kOther = T == kTrack1 ? kTrack2 : kTrack1;
        std::uint32_t d = delta_[T];
        int r = WriteTimedEvent<T>(d);
        if (r > 0) {
            delta_[kOther] -= d;
            if (!ReadDelta(Track<T>(), &delta_[T]))
                open_[T] = false;
        } else if (r == kMergeDropped) {
            std::uint32_t next;
            if (ReadDelta(Track<T>(), &next)) {
                delta_[T] = d + next;
            } else {
                open_[T] = false;
            }
        } else {
            if (T == kTrack2 && r == kMergeBroken)
                sourceIntact_ = false;
            open_[T] = false;
        }
    }

    // One track left: the rest of it.
    template <int T>
    inline __attribute__((always_inline)) void Rest() {
        std::uint32_t p = delta_[T];
        for (;;) {
            int r = WriteTimedEvent<T>(p);
            std::uint32_t next;
            if (r < 0 || !ReadDelta(Track<T>(), &next)) {
                if (T == kTrack2 && r != kMergeEndOfTrack)
                    sourceIntact_ = false;
                break;
            }
            p = r > 0 ? next : p + next;
        }
    }

    ReadCursor& a_;
    ReadCursor& source_;
    WriteCursor& out_;
    MergeStatus& status_;
    std::uint32_t delta_[3] = {0, 0, 0};  // pending deltas by track number (index 0 unused)
    bool open_[3] = {false, false, false};
    bool sourceIntact_ = false;
    std::uint32_t byteTotal_ = 0;  // bytes of the merged body written so far
};

// One pairwise merge: track 1 (the body of the tracks merged so far) from `a`, track 2 from the
// source, the merged body to `b`. Returns false when the source track was broken: the source
// has then lost its place (or is exhausted), and no further track can be found in it.
bool PairMerge(MemoryReader& a, MemoryReader& source, MemoryWriter& b) {
    MergeStatus status;
    ReadCursor fromA(a);
    ReadCursor fromSource(source);
    WriteCursor toB(b);
    MergePass pass(fromA, fromSource, toB, status);
    pass.Run();
    fromA.Release();
    fromSource.Release();
    toB.Release();

    // End of Track right after the last event written: the time from there to the later End
    // of Track of the two tracks is not kept.
    b.Write(kEndOfTrackEvent, sizeof kEndOfTrackEvent);
    return pass.SourceIntact();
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
            intact = PairMerge(fromA, src, toB);
            toB.Finish();
        }
        body.swap(next);
        if (!intact)
            break;
    }
    return kConverted;
}

}  // namespace

std::uint32_t ChunkLength(const unsigned char (&header)[kChunkHeaderSize]) {
    return *platform::BigEndianAt(header, kChunkTypeSize, kChunkLengthSize);
}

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
// With `keptTrack`, a single track copied as it is stays in the source and `out` ends before its
// body (see ConvertType1ToType0Parts).
int Convert(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out,
            MergeMethod method, const CancelCheck& cancelled, ConversionFacts* facts,
            std::span<const unsigned char>* keptTrack) {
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
    bool whole = false;
    if (trackCount == 1) {
        // One track: copied as it is, text events included; read once as the merge would read
        // it, where the caller asks, so that what it holds is known as a merged file's is.
        if (keptTrack) {
            *keptTrack = std::span<const unsigned char>(firstBytes, firstLength);
        } else {
            out.insert(out.end(), firstBytes, firstBytes + firstLength);
        }
        if (facts) {
            const TrackReading read = ReadTrackAsMerged(
                std::span<const unsigned char>(firstBytes, firstLength), 0, firstLength);
            facts->whole =
                read.how == TrackEnd::EndOfTrack && read.stop == firstLength && !read.Flawed();
        }
    } else if (method == MergeMethod::Pairwise) {
        std::vector<unsigned char> body(firstBytes, firstBytes + firstLength);
        result = MergeTracksPairwise(later, laterSize, trackCount - 1, body, cancelled);
        out.insert(out.end(), body.begin(), body.end());
    } else {
        result = MergeTracksInOnePass(firstBytes, firstLength, later, laterSize, trackCount - 1,
                                      out, cancelled, &whole);
        // With every declared track found whole and no event flawed, nothing of the file was
        // lost or kept damaged.
        if (facts)
            facts->whole = whole;
    }
    if (result != kConverted)
        return result;
    // The body's length (with no merge, that of the first track: one track, or no second one
    // found).
    const std::size_t kept = keptTrack ? keptTrack->size() : 0;
    PutBigEndian(static_cast<std::uint32_t>(out.size() - lengthAt - kChunkLengthSize + kept),
                 out.data() + lengthAt, kChunkLengthSize);
    return kConverted;
}

}  // namespace

int ConvertType1ToType0Parts(std::span<const unsigned char> source,
                             std::vector<unsigned char>& head,
                             std::span<const unsigned char>* keptTrack,
                             const CancelCheck& cancelled, ConversionFacts* facts) {
    ConversionFacts learnt;
    if (keptTrack)
        *keptTrack = {};
    int result = Convert(source.data(), source.size(), head, MergeMethod::OnePass, cancelled,
                         facts ? &learnt : nullptr, keptTrack);
    if (result != kConverted) {
        head.clear();
        if (keptTrack)
            *keptTrack = {};
        learnt = {};
    }
    if (facts)
        *facts = learnt;
    return result;
}

int ConvertType1ToType0(std::span<const unsigned char> source, std::vector<unsigned char>& out,
                        const CancelCheck& cancelled, MergeMethod method, ConversionFacts* facts) {
    ConversionFacts learnt;
    int result = Convert(source.data(), source.size(), out, method, cancelled,
                         facts ? &learnt : nullptr, nullptr);
    if (result != kConverted) {
        out.clear();
        learnt = {};
    }
    if (facts)
        *facts = learnt;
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

}  // namespace midi
