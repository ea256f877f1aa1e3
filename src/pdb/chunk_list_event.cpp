#include "pdb/chunk_list_event.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace {
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kSequencerSpecific = 0x7F;
constexpr unsigned char kChunkListKind = 0x01;
// Meta status, type, length, maker id, kind, song id.
constexpr std::size_t kFixedSize = 10;
constexpr std::size_t kIdSize = 3;
}  // namespace

std::vector<unsigned char> BuildChunkListEvent(int chunks, std::uint32_t songId,
                                               std::uint32_t firstChunkId) {
    std::vector<unsigned char> event(kFixedSize + kIdSize * static_cast<std::size_t>(chunks - 1));
    event[0] = kMeta;
    event[1] = kSequencerSpecific;
    event[2] = static_cast<unsigned char>(3 * chunks + 4);
    std::copy(PlayerMakerId.begin(), PlayerMakerId.end(), event.begin() + 3);
    event[6] = kChunkListKind;
    PutBigEndian(songId, &event[7], 3);
    for (int k = 0; k < chunks - 1; ++k) {
        std::uint32_t id = (firstChunkId + static_cast<std::uint32_t>(k)) % kChunkIdModulus;
        PutBigEndian(id, &event[kFixedSize + kIdSize * static_cast<std::size_t>(k)], 3);
    }
    return event;
}

std::optional<ChunkList> ParseChunkListEvent(const unsigned char* bytes, std::size_t size) {
    if (size < kFixedSize || bytes[0] != kMeta || bytes[1] != kSequencerSpecific)
        return {};
    std::size_t length = bytes[2];
    if (length < 7 || (length - 4) % kIdSize != 0 || 3 + length > size)
        return {};
    if (!std::equal(PlayerMakerId.begin(), PlayerMakerId.end(), bytes + 3))
        return {};
    if (bytes[6] != kChunkListKind)
        return {};
    auto id = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) |
               bytes[at + 2];
    };
    ChunkList list;
    list.songId = id(7);
    for (std::size_t at = kFixedSize; at < 3 + length; at += kIdSize) {
        list.furtherChunkIds.push_back(id(at));
    }
    list.eventSize = 3 + length;
    return list;
}

std::optional<ChunkList> FindChunkList(const unsigned char* midi, std::size_t size) {
    std::size_t at = 0;
    if (size >= 8 && std::memcmp(midi, "MThd", 4) == 0) {
        std::uint64_t headerLength =
            (std::uint64_t{midi[4]} << 24) | (midi[5] << 16) | (midi[6] << 8) | midi[7];
        at = 8 + headerLength;
        if (at + 8 > size || std::memcmp(midi + at, "MTrk", 4) != 0)
            return {};
        at += 8;
    }
    if (at >= size || midi[at] != 0x00)
        return {};
    return ParseChunkListEvent(midi + at + 1, size - at - 1);
}
