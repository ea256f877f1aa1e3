// Building and reading the chunk-list event (its layout is described in pdb/big.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pdb {

// The handheld player finds the chunk-list event by this manufacturer id (first byte 0x00: a
// three-byte id). It is the same in every chunk of every song.
inline constexpr std::array<unsigned char, 3> PlayerMakerId = {0x00, 0x53, 0x56};
// Chunk ids are three bytes wide: the ids of the further chunks count on modulo this.
inline constexpr std::uint32_t kChunkIdModulus = 0xFFFFFF;

std::vector<unsigned char> BuildChunkListEvent(int chunks, std::uint32_t songId,
                                               std::uint32_t firstChunkId);

struct ChunkList {
    // The maker id the event carries: PlayerMakerId in what this program writes; a database
    // another program wrote may carry another.
    std::array<unsigned char, 3> makerId = {};
    std::uint32_t songId = 0;
    std::vector<std::uint32_t> furtherChunkIds;  // as stored (modulo 0xFFFFFF)
    std::size_t eventSize = 0;                   // bytes of the event, without its delta time
    std::size_t eventOffset = 0;  // where FindChunkList found the event (after its delta time)
};

// Reads a chunk-list event at the start of `bytes` (the event itself, no delta time), of any
// three-byte maker id (first byte 0x00).
std::optional<ChunkList> ParseChunkListEvent(const unsigned char* bytes, std::size_t size);

// Finds the chunk-list event that opens a chunk: after the header and "MTrk" of a first
// chunk, or at the start of a further chunk; each preceded by the delta time 0.
std::optional<ChunkList> FindChunkList(const unsigned char* midi, std::size_t size);

}  // namespace pdb
