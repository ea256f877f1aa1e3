// The tracks of a format 1 file as the merge reads them, told without merging them: where each
// track's reading ends and why, and what it met on the way. Chunks of any type other than
// "MTrk" are skipped by their length wherever a track's header is looked for; the first track
// is read by its chunk's length, every later one from its chunk header to its End of Track,
// whatever its length says, and the next header is looked for right after that End of Track;
// an event cut short ends the track, and so does a data byte with no status in force; a track
// without End of Track reads on into the next chunk; a later track that does not end with its
// End of Track is the last one merged.
//
// The damage report says from it what a file loses; the one-pass merge takes a damaged file's
// tracks from it, where the pairwise merge finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "midi/event_flaws.h"

namespace midi {

struct Chunk {
    std::size_t body;  // where its body starts
    std::size_t end;   // where its declared length ends it, at most the end of the data
};

// The track chunk whose header is at `pos` or after it, chunks of other types skipped by their
// length as the file standard asks; nothing when no whole track chunk header follows.
std::optional<Chunk> NextTrackChunk(std::span<const unsigned char> data, std::size_t pos);
// The track chunks from `pos` on, as a reader that goes by their lengths finds them.
std::vector<Chunk> TrackChunks(std::span<const unsigned char> data, std::size_t pos);

// How the merge's reading of a track ended.
enum class TrackEnd { EndOfTrack, NoEndOfTrack, CutInDelta, CutInEvent, NoStatus };

// A track as the merge reads it, its events counted as they pass.
struct TrackReading {
    TrackEnd how = TrackEnd::NoEndOfTrack;
    std::size_t stop = 0;      // where the reading stopped: after End of Track, or the damage
    std::size_t wholeEnd = 0;  // after the last event read whole, its End of Track included
    std::uint64_t events = 0;  // all of them but End of Track: what a copy as it is holds
    std::uint64_t merged = 0;  // those the merge writes: it drops the text-like metas and the
                               // channel prefix
    std::uint64_t flawed[kEventFlawKinds] = {};  // events read whole by each flaw they have

    bool Flawed() const;
};

// Reads the events of data[begin, end) by the rules of the merge's event copy: status bytes
// 0x80..0xEF and the system bytes it copies like them take one or two data bytes and become the
// running status; 0xF0/0xF7 and meta events carry a variable-length count, 0xF2 has 2 data
// bytes and 0xF3 one; variable-length values are as long as their bytes say. Every byte is
// looked at once and nothing is kept.
TrackReading ReadTrackAsMerged(std::span<const unsigned char> data, std::size_t begin,
                               std::size_t end);

struct MergedTrack {
    Chunk chunk;
    TrackReading read;
};

// The tracks the merge reads, up to `trackCount` of them: the first in `first`, the later ones
// looked for from its end on.
std::vector<MergedTrack> ReadTracksAsMerged(std::span<const unsigned char> data, const Chunk& first,
                                            std::uint32_t trackCount);

}  // namespace midi
