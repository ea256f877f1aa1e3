// Putting a split song back together (the chunk layout is described in pdb/big.h). The first
// chunk and the further chunks that its chunk-list event names become one format 0 song: the
// header as the first chunk has it (format 0, one track), one track with every event of the
// chunks at the same time as before, and neither the chunk-list events nor the End of Track
// events that closed the chunks. The time a dropped event stood at passes to the next event,
// so a song that ended early in a chunk keeps the time of its own End of Track.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ReassembledSong {
    std::vector<unsigned char> midi;  // empty when not even the first chunk is whole
    int wholeChunks = 0;              // how many chunks, from the first on, went into `midi`
    int chunks = 0;                   // how many the song was cut into (0: no chunk list)
    std::string problem;              // the first chunk missing or damaged; empty when whole
};

// The MIDI bytes of the further chunk with that id, or nullptr when there is none.
using ChunkLookup = std::function<const std::vector<unsigned char>*(std::uint32_t id)>;
// When a chunk is missing or damaged, the song ends with the whole chunks before it, closed by
// an End of Track, and `problem` names the chunk.
ReassembledSong ReassembleSong(const std::vector<unsigned char>& firstChunk,
                               const ChunkLookup& furtherChunk);
