#include "midi/merge_reading.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "midi/event_scanner.h"
#include "midi/smf_format.h"
#include "platform/byte_cursor.h"

namespace midi {

std::optional<Chunk> NextTrackChunk(std::span<const unsigned char> bytes, std::size_t pos) {
    while (bytes.size() - pos >= kChunkHeaderSize) {
        std::uint64_t length =
            *platform::BigEndianAt(bytes, pos + kChunkTypeSize, kChunkLengthSize);
        std::size_t body = pos + kChunkHeaderSize;
        std::uint64_t end = body + length;
        if (std::memcmp(&bytes[pos], "MTrk", kChunkTypeSize) == 0)
            return Chunk{body,
                         static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()))};
        if (end > bytes.size())
            return std::nullopt;
        pos = static_cast<std::size_t>(end);
    }
    return std::nullopt;
}

std::vector<Chunk> TrackChunks(std::span<const unsigned char> bytes, std::size_t pos) {
    std::vector<Chunk> chunks;
    while (std::optional<Chunk> chunk = NextTrackChunk(bytes, pos)) {
        chunks.push_back(*chunk);
        pos = chunk->end;
    }
    return chunks;
}

TrackReading ReadTrackAsMerged(std::span<const unsigned char> bytes, std::size_t begin,
                               std::size_t end) {
    platform::ByteCursor cursor(bytes.subspan(begin, end - begin));
    // Quantities of any length, as the merge reads them.
    EventScanner scanner(cursor, kAnyQuantityLength);
    EventFlawFinder flaws;
    TrackReading read;
    // Counted in locals, the flaws only where there are any: a count in memory for every event
    // would make each event wait for the store of the one before.
    std::uint64_t events = 0;
    std::uint64_t merged = 0;
    std::size_t wholeEnd = 0;
    // `back`: how far before the cursor the reading is taken to have stopped.
    auto stop = [&](TrackEnd how, std::size_t back = 0) {
        read.how = how;
        read.stop = begin + cursor.Position() - back;
        read.wholeEnd = begin + wholeEnd;
        read.events = events;
        read.merged = merged;
        return read;
    };
    auto flaw = [&](EventFlaw f) {
        if (f != EventFlaw::None)
            ++read.flawed[static_cast<int>(f)];
    };
    ScannedEvent e;
    while (!cursor.AtEnd()) {
        switch (scanner.Next(e)) {
            case ScanStop::None:
                break;
            case ScanStop::CutInDelta:
            case ScanStop::LongDelta:  // not with any length
                return stop(TrackEnd::CutInDelta);
            case ScanStop::NoEvent:
                // A delta time with nothing after it: stopped on its last byte, as a cut in it.
                return stop(TrackEnd::CutInDelta, 1);
            case ScanStop::CutInEvent:
            case ScanStop::LongLength:
                return stop(TrackEnd::CutInEvent);
            case ScanStop::NoStatus:
                return stop(TrackEnd::NoStatus);
        }
        wholeEnd = e.end;
        if (e.longQuantity)
            flaw(EventFlaw::LongQuantity);
        if (e.kind == EventKind::Meta && e.metaType == kMetaEndOfTrack)
            return stop(TrackEnd::EndOfTrack);
        flaw(flaws.Event(e));
        ++events;
        merged += e.kind != EventKind::Meta || !IsDroppedMeta(e.metaType);
    }
    return stop(TrackEnd::NoEndOfTrack);
}

bool TrackReading::Flawed() const {
    return std::any_of(std::begin(flawed) + 1, std::end(flawed),
                       [](std::uint64_t n) { return n > 0; });
}

std::vector<MergedTrack> ReadTracksAsMerged(std::span<const unsigned char> data, const Chunk& first,
                                            std::uint32_t trackCount) {
    // The first within its chunk, each later one from its chunk header on to its End of Track,
    // its header looked for from there on (after the first track's chunk for the second).
    std::vector<MergedTrack> tracks{{first, ReadTrackAsMerged(data, first.body, first.end)}};
    std::size_t pos = first.end;
    while (tracks.size() < trackCount) {
        std::optional<Chunk> chunk = NextTrackChunk(data, pos);
        if (!chunk)
            break;
        tracks.push_back({*chunk, ReadTrackAsMerged(data, chunk->body, data.size())});
        if (tracks.back().read.how != TrackEnd::EndOfTrack)
            break;
        pos = tracks.back().read.stop;
    }
    return tracks;
}

}  // namespace midi
