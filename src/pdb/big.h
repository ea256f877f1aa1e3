// The Big Chunks splitter: a song too large for one database record is cut, between events,
// into chunks of about 60000 bytes of track data.
//
// Chunk-list event, which opens every chunk of a split song (after a delta time of 0); n is the
// number of chunks, the event is 3n + 7 bytes:
//   off  width     content
//     0    2       0xFF 0x7F (meta event, sequencer-specific)
//     2    1       data length 3n + 4 (at most 127 for n up to 41)
//     3    3       PlayerMakerId
//     6    1       0x01
//     7    3       song id, big-endian
//    10  3(n-1)    the ids of the further chunks, first chunk id + k modulo 0xFFFFFF, big-endian
//
// First chunk: the source's header unchanged, its "MTrk", the track length L + n(3n + 7)
// (L is the source's), delta 0, the chunk-list event, the first events, and the chunk end
// bytes when the chunk was closed at the chunk size. Further chunks ("<chunk id>.mid" in the
// chunk folder): delta 0, the chunk-list event, the next events, then the chunk end bytes or
// the source's own End of Track. Every chunk ends with an End of Track.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pdb {

inline constexpr long kChunkSize = 60000;
inline constexpr int kMostChunks = 41;
// End of Track at delta 0, closing a chunk that was cut at the chunk size.
inline constexpr std::array<unsigned char, 4> kChunkEnd = {0x00, 0xFF, 0x2F, 0x00};

// Results of SplitBigChunks besides the chunk count n (2 .. kMostChunks).
inline constexpr int kSplitNotNeeded = -1;      // at most kChunkSize bytes; nothing written
inline constexpr int kSplitNoSource = -2;       // the source cannot be opened
inline constexpr int kSplitNoChunkFolder = -3;  // the chunk folder cannot be entered
inline constexpr int kSplitTooLarge = -4;       // more than kMostChunks chunks needed
// Failed, and the splitter has shown the message: the chunk folder can be neither entered nor
// made, or a chunk file cannot be created or written.
inline constexpr int kSplitReported = 0;

// Splits the single-track MIDI file `source`: the first chunk goes to `firstChunkPath`, the
// others to "<id>.mid" in `chunkFolder`, with ids firstChunkId .. firstChunkId + n - 2. The
// working directory is neither read nor changed. On a failure nothing the call wrote is left
// behind.
int SplitBigChunks(const std::string& source, const std::string& firstChunkPath,
                   const std::string& chunkFolder, std::uint32_t songId,
                   std::uint32_t firstChunkId);

// The number of chunks for a file of `size` bytes (a remainder counts as one more chunk).
long ChunkCount(std::uint64_t size);

}  // namespace pdb
