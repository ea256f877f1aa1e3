// Putting a split song back together (the chunk layout is described in pdb/big.h). The first
// chunk and the further chunks that its chunk-list event names become one format 0 song: the
// header as the first chunk has it (format 0, one track), one track with every event of the
// chunks as the chunks hold it and at the same time as before, and neither the chunk-list
// events nor the End of Track events that closed the chunks. The time a dropped event stood at
// passes to the next event, so a song that ended early in a chunk keeps the time of its own
// End of Track; an End of Track that carries data closes the song as stored.
//
// A song is never longer than the chunks it was put together from: each chunk goes into one
// song only, once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pdb {

struct ReassembledSong {
    std::vector<unsigned char> midi;  // empty when not even the first chunk is whole
    int wholeChunks = 0;              // how many chunks, from the first on, went into `midi`
    int chunks = 0;                   // how many the song was cut into (0: no chunk list)
    std::vector<std::uint32_t> furtherChunksUsed;  // the ids of the further chunks in `midi`
    std::string problem;  // the first chunk missing, damaged or used already; empty when whole
};

// A further chunk as the song's reader finds it.
struct FoundChunk {
    std::optional<std::span<const unsigned char>> bytes;  // its MIDI bytes; nothing when not given
    // Not empty when the chunk went into another song already ("'Jazz'"); bytes is nothing.
    std::string usedBy;
};
using ChunkLookup = std::function<FoundChunk(std::uint32_t id)>;

// When a chunk is missing, damaged, or used already (by another song, or earlier in this one),
// the song ends with the whole chunks before it, closed by an End of Track, and `problem` names
// the chunk.
ReassembledSong ReassembleSong(std::span<const unsigned char> firstChunk,
                               const ChunkLookup& furtherChunk);

// What is wrong with a further chunk read by itself (nothing when it opens with a chunk list and
// ends with its End of Track, nothing after it). The running status that the chunk before it left
// is not known here: a chunk that opens under running status is read under each kind of status, and
// is damaged only when none reads it whole.
std::string FurtherChunkProblem(std::span<const unsigned char> chunk);

}  // namespace pdb
