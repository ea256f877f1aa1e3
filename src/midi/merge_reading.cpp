#include "midi/merge_reading.h"

#include <algorithm>
#include <cstring>

#include "midi/smf_format.h"
#include "platform/byte_cursor.h"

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
    const unsigned char* data = bytes.data();
    std::size_t pos = begin;
    TrackReading read;
    read.wholeEnd = begin;
    auto stop = [&](TrackEnd how) {
        read.how = how;
        read.stop = pos;
        return read;
    };
    // A variable-length value, wrapping at 32 bits as the merge's does; false when cut.
    auto varLen = [&](std::uint32_t& value) {
        value = 0;
        for (;;) {
            if (pos == end)
                return false;
            const unsigned char b = data[pos++];
            value = (value << 7) + (b & 0x7Fu);
            if ((b & 0x80) == 0)
                return true;
        }
    };
    auto skip = [&](std::uint64_t count) {
        if (count > end - pos)
            return false;
        pos += static_cast<std::size_t>(count);
        return true;
    };
    int running = 0;
    EventFlawFinder flaws;
    auto flaw = [&](EventFlaw f) { ++read.flawed[static_cast<int>(f)]; };
    // The `count` bytes just read.
    auto last = [&](std::size_t count) { return data + pos - count; };
    while (pos < end) {
        // The delta time: its value does not matter here, only where it ends.
        while (pos < end && (data[pos] & 0x80)) ++pos;
        if (end - pos < 2)
            return stop(TrackEnd::CutInDelta);
        ++pos;
        const int first = data[pos++];
        // Channel events are nearly all of a song: they go first.
        if (first < kSysexStart) {
            int dataBytes;
            if (first & kStatusBit) {
                running = first;
                dataBytes = DataBytesFor(first);
            } else if (running == 0) {
                return stop(TrackEnd::NoStatus);
            } else {
                dataBytes = DataBytesFor(running) - 1;
            }
            if (!skip(static_cast<std::uint64_t>(dataBytes)))
                return stop(TrackEnd::CutInEvent);
            const int status = (first & kStatusBit) ? first : running;
            flaw(flaws.Channel((first & kStatusBit) != 0, status,
                               last(static_cast<std::size_t>(DataBytesFor(status)))));
            ++read.events;
            ++read.merged;
            read.wholeEnd = pos;
            continue;
        }
        std::uint32_t length;
        if (first == kMetaEvent) {
            if (pos == end)
                return stop(TrackEnd::CutInEvent);
            const int type = data[pos++];
            if (!varLen(length) || !skip(length))
                return stop(TrackEnd::CutInEvent);
            read.wholeEnd = pos;
            if (type == kMetaEndOfTrack)
                return stop(TrackEnd::EndOfTrack);
            flaw(EventFlawFinder::Meta(type, last(length), length));
            ++read.events;
            if ((type < kMetaFirstText || type > kMetaLastText) && type != kMetaChannelPrefix)
                ++read.merged;
            continue;
        }
        if (first == kSysexStart || first == kSysexEnd) {
            if (!varLen(length) || !skip(length))
                return stop(TrackEnd::CutInEvent);
            flaw(flaws.Sysex(first, last(length), length));
        } else if (first == kSongPosition || first == kSongSelect) {
            const std::size_t count = first == kSongPosition ? 2 : 1;
            if (!skip(count))
                return stop(TrackEnd::CutInEvent);
            flaw(flaws.SongPositionOrSelect(first, last(count)));
        } else {
            // The other system bytes are copied as channel events are.
            running = first;
            const std::size_t count = static_cast<std::size_t>(DataBytesFor(first));
            if (!skip(count))
                return stop(TrackEnd::CutInEvent);
            flaw(flaws.Channel(true, first, last(count)));
        }
        ++read.events;
        ++read.merged;
        read.wholeEnd = pos;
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
