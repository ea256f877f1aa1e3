/*
 * Writes and reads the MIDI meta event that lists a split song's chunks. The builder leaves out
 * the first chunk's id and stores only those after it; the parser takes the number of ids from the
 * length byte. The finder steps over what precedes the event in a chunk, then leaves the checking
 * to the parser.
 */
#include "pdb/chunk_list_event.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/byte_cursor.h"
#include "platform/byte_order.h"

namespace pdb {

namespace {
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kSequencerSpecific = 0x7F;
constexpr unsigned char kChunkListKind = 0x01;
// Meta status, type, length, maker id, kind, song id.
constexpr std::size_t kFixedSize = 10;
constexpr int kIdSize = 3;
}  // namespace

std::vector<unsigned char> BuildChunkListEvent(int chunks, std::uint32_t songId,
                                               std::uint32_t firstChunkId) {
    std::vector<unsigned char> event(kFixedSize + kIdSize * static_cast<std::size_t>(chunks - 1));
    event[0] = kMeta;
    event[1] = kSequencerSpecific;
    // Counts the bytes after this one: 3 chunks give 13, in an event of 16. A one-byte MIDI length
    // ends at 127, so `chunks` must lie between 1 and 41.
    event[2] = static_cast<unsigned char>(3 * chunks + 4);
    std::copy(PlayerMakerId.begin(), PlayerMakerId.end(), event.begin() + 3);
    event[6] = kChunkListKind;
    PutBigEndian(songId, &event[7], 3);
    for (int k = 0; k < chunks - 1; ++k) {
        // After 0xFFFFFE comes 0, so 0xFFFFFF is never stored.
        std::uint32_t id = (firstChunkId + static_cast<std::uint32_t>(k)) % kChunkIdModulus;
        PutBigEndian(id, &event[kFixedSize + kIdSize * static_cast<std::size_t>(k)], 3);
    }
    return event;
}

std::optional<ChunkList> ParseChunkListEvent(const unsigned char* bytes, std::size_t size) {
    if (size < kFixedSize || bytes[0] != kMeta || bytes[1] != kSequencerSpecific)
        return {};
    std::size_t length = bytes[2];
    // Whole ids only, at least the song's: this keeps `length - 4` from wrapping and lets the
    // reads below dereference unchecked. Bytes after the event are allowed.
    if (length < 7 || (length - 4) % kIdSize != 0 || 3 + length > size)
        return {};
    // A one-byte maker id (not 0x00) would leave the event another layout.
    if (bytes[3] != 0x00 || bytes[6] != kChunkListKind)
        return {};
    // The song id, then the further chunks' ids, to the end of the event.
    platform::ByteCursor ids(bytes + 7, length - 4);
    ChunkList list;
    std::copy(bytes + 3, bytes + 6, list.makerId.begin());
    list.songId = *ids.BigEndian(kIdSize);
    while (!ids.AtEnd()) list.furtherChunkIds.push_back(*ids.BigEndian(kIdSize));
    list.eventSize = 3 + length;
    return list;
}

std::optional<ChunkList> FindChunkList(const unsigned char* midi, std::size_t size) {
    platform::ByteCursor in(midi, size);
    if (size >= 8 && std::memcmp(midi, "MThd", 4) == 0) {
        in.Skip(4);
        const std::uint32_t headerLength = *in.BigEndian(4);
        // The header's own length is followed, not assumed; the 8 bytes are "MTrk" and the track
        // length, which goes unchecked.
        std::optional<std::span<const unsigned char>> track =
            in.Skip(headerLength) ? in.Bytes(8) : std::nullopt;
        if (!track || std::memcmp(track->data(), "MTrk", 4) != 0)
            return {};
    }
    if (in.Byte() != 0x00)
        return {};
    std::optional<ChunkList> list = ParseChunkListEvent(in.Rest().data(), in.Remaining());
    // With a 6-byte header the offset is 23, in a further chunk 1.
    if (list)
        list->eventOffset = in.Position();
    return list;
}

}  // namespace pdb
