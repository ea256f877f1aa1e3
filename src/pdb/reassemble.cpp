#include "pdb/reassemble.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "midi/memory_stream.h"
#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "pdb/chunk_list_event.h"
#include "platform/byte_cursor.h"
#include "platform/byte_order.h"

namespace pdb {

namespace {

// The bytes of the variable-length quantity at `at`, which the event reader has read whole.
std::size_t VarLenSize(std::span<const unsigned char> bytes, std::size_t at) {
    std::size_t size = 1;
    while (bytes[at + size - 1] & 0x80) ++size;
    return size;
}

// The events of a chunk from `begin`, read as the program writes them: a delta time the merge
// made longer than 28 bits takes five bytes.
midi::SmfTrack ReadChunkEvents(std::span<const unsigned char> chunk, std::size_t begin,
                               int& runningStatus) {
    return midi::ReadTrackEvents(chunk, begin, chunk.size(), runningStatus,
                                 midi::VarLenLimit::None);
}

// False, with what is wrong, when the track of a chunk does not open with the song's own
// chunk-list event or does not end with its End of Track: bytes after it are damage too, which
// putting the song together would drop.
bool CheckChunk(const midi::SmfTrack& track, const std::vector<unsigned char>& opening,
                std::uint32_t songId, std::string& problem) {
    if (track.events.empty() || track.events.front().delta != 0 ||
        track.events.front().data != opening) {
        std::optional<ChunkList> other;
        if (!track.events.empty()) {
            const std::vector<unsigned char>& data = track.events.front().data;
            other = ParseChunkListEvent(data.data(), data.size());
        }
        problem = other && other->songId != songId
                      ? "belongs to another song (song id " + std::to_string(other->songId) + ")"
                      : "does not open with the song's chunk list";
        return false;
    }
    if (!track.endOfTrack || !track.problem.empty()) {
        problem = "is damaged (" + track.problem + ")";
        return false;
    }
    return true;
}

// Writes the song's track from the events of its chunks, each as the chunk holds it.
class TrackWriter {
  public:
    explicit TrackWriter(std::vector<unsigned char>& body) : body_(body) {}

    // A chunk-list event or an End of Track: only its time stays, and the data of an End of
    // Track that has any (no chunk's closing one does), which then closes the song.
    void Drop(std::span<const unsigned char> chunk, const midi::SmfEvent& event) {
        Delay(event.delta);
        if (!event.IsMeta(midi::kMetaEndOfTrack))
            return;
        const auto from =
            chunk.begin() + static_cast<long>(event.offset + VarLenSize(chunk, event.offset));
        const auto to = chunk.begin() + static_cast<long>(event.end);
        if (!std::equal(from, to, std::begin(midi::kEndOfTrackEvent) + 1,
                        std::end(midi::kEndOfTrackEvent)))
            endOfTrack_.assign(from, to);
    }
    // The event with its delta time as stored, or, after a dropped event whose time it takes
    // on, with the two times as one.
    void Keep(std::span<const unsigned char> chunk, const midi::SmfEvent& event) {
        std::size_t from = event.offset;
        if (pending_ != 0) {
            Delay(event.delta);
            midi::WriteVarLenTo(pending_, *this);
            pending_ = 0;
            from += VarLenSize(chunk, event.offset);
        }
        body_.insert(body_.end(), chunk.begin() + static_cast<long>(from),
                     chunk.begin() + static_cast<long>(event.end));
    }
    void EndOfTrack() {
        midi::WriteVarLenTo(pending_, *this);
        body_.insert(body_.end(), endOfTrack_.begin(), endOfTrack_.end());
    }
    // One byte of the body: the writer's side of WriteVarLenTo.
    void Put(int value) { body_.push_back(static_cast<unsigned char>(value)); }

  private:
    void Delay(std::uint32_t ticks) {
        // Only a made-up file gets past 32 bits; its time stops at the largest one.
        pending_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            std::uint64_t{pending_} + ticks, std::numeric_limits<std::uint32_t>::max()));
    }

    std::vector<unsigned char>& body_;
    std::uint32_t pending_ = 0;
    std::vector<unsigned char> endOfTrack_{std::begin(midi::kEndOfTrackEvent) + 1,
                                           std::end(midi::kEndOfTrackEvent)};
};

void KeepEvents(std::span<const unsigned char> chunk, const midi::SmfTrack& track,
                TrackWriter& writer) {
    for (std::size_t i = 0; i < track.events.size(); ++i) {
        const midi::SmfEvent& e = track.events[i];
        if (i == 0 || e.IsMeta(midi::kMetaEndOfTrack)) {
            writer.Drop(chunk, e);
        } else {
            writer.Keep(chunk, e);
        }
    }
}

std::string ChunkName(std::uint32_t id, int index, int chunks) {
    return "chunk " + std::to_string(id) + " (" + std::to_string(index + 1) + " of " +
           std::to_string(chunks) + ")";
}

}  // namespace

ReassembledSong ReassembleSong(std::span<const unsigned char> firstChunk,
                               const ChunkLookup& furtherChunk) {
    ReassembledSong song;
    std::optional<ChunkList> list = FindChunkList(firstChunk.data(), firstChunk.size());
    if (!list) {
        song.problem = "its first chunk does not hold a chunk list";
        return song;
    }
    song.chunks = static_cast<int>(list->furtherChunkIds.size()) + 1;
    // FindChunkList has checked that the header and the "MTrk" with its length are there.
    const std::size_t headerLength =
        *platform::BigEndianAt(firstChunk, midi::kChunkTypeSize, midi::kChunkLengthSize);
    if (headerLength < midi::kPlainHeaderLength) {
        song.problem = "its first chunk is damaged (header length " + std::to_string(headerLength) +
                       " is less than 6)";
        return song;
    }
    const std::size_t headerEnd = midi::kChunkHeaderSize + headerLength;
    const std::size_t eventsStart = headerEnd + midi::kChunkHeaderSize;
    const std::vector<unsigned char> opening(
        firstChunk.begin() + static_cast<long>(list->eventOffset),
        firstChunk.begin() + static_cast<long>(list->eventOffset + list->eventSize));

    std::vector<unsigned char> body;
    TrackWriter writer(body);
    int runningStatus = 0;
    std::string problem;
    midi::SmfTrack first = ReadChunkEvents(firstChunk, eventsStart, runningStatus);
    if (!CheckChunk(first, opening, list->songId, problem)) {
        song.problem = "its first chunk " + problem;  // nothing of the song is whole
        return song;
    }
    KeepEvents(firstChunk, first, writer);
    song.wholeChunks = 1;
    for (std::uint32_t id : list->furtherChunkIds) {
        const std::string name = ChunkName(id, song.wholeChunks, song.chunks);
        const auto earlier =
            std::find(song.furtherChunksUsed.begin(), song.furtherChunksUsed.end(), id);
        if (earlier != song.furtherChunksUsed.end()) {
            song.problem = name + " is chunk " +
                           std::to_string(earlier - song.furtherChunksUsed.begin() + 2) +
                           " of this song already";
            break;
        }
        const FoundChunk found = furtherChunk(id);
        if (!found.usedBy.empty()) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
            song.problem = name + " is a chunk of " + found.usedBy + " already";
            break;
        }
        if (!found.bytes) {
            song.problem = name + " is missing";
            break;
        }
        const std::span<const unsigned char> chunk = *found.bytes;
        midi::SmfTrack track = ReadChunkEvents(chunk, 0, runningStatus);
        if (!CheckChunk(track, opening, list->songId, problem)) {
            // A failure's message, made once: clearer as one expression.
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
            song.problem = name + " " + problem;
            break;
        }
        KeepEvents(chunk, track, writer);
        song.furtherChunksUsed.push_back(id);
        ++song.wholeChunks;
    }
    writer.EndOfTrack();

    // The header as stored, saying what the file now is: format 0, one track.
    song.midi.assign(firstChunk.begin(), firstChunk.begin() + static_cast<long>(headerEnd));
    PutBigEndian(0, &song.midi[midi::kChunkHeaderSize], midi::kFieldSize16);
    PutBigEndian(1, &song.midi[midi::kChunkHeaderSize + midi::kFieldSize16], midi::kFieldSize16);
    song.midi.insert(song.midi.end(), {'M', 'T', 'r', 'k'});
    unsigned char length[midi::kChunkLengthSize];
    PutBigEndian(static_cast<std::uint32_t>(body.size()), length, midi::kChunkLengthSize);
    song.midi.insert(song.midi.end(), length, length + midi::kChunkLengthSize);
    song.midi.insert(song.midi.end(), body.begin(), body.end());
    return song;
}

std::string FurtherChunkProblem(std::span<const unsigned char> chunk) {
    std::optional<ChunkList> list = midi::StartsWithHeaderChunk(chunk)
                                        ? std::nullopt
                                        : FindChunkList(chunk.data(), chunk.size());
    if (!list)
        return "it does not open with a chunk list";
    // Does the event after the chunk list begin with a data byte?
    std::size_t next = list->eventOffset + list->eventSize;
    while (next < chunk.size() && (chunk[next] & 0x80)) ++next;  // its delta time
    const bool underRunningStatus = next + 1 < chunk.size() && (chunk[next + 1] & 0x80) == 0;
    // A status of each length of message: two data bytes, one.
    const std::vector<int> statuses =
        underRunningStatus ? std::vector<int>{0x90, 0xC0} : std::vector<int>{0};
    std::string problem;
    for (int status : statuses) {
        midi::SmfTrack track = ReadChunkEvents(chunk, 0, status);
        if (track.endOfTrack && track.problem.empty())
            return {};
        if (problem.empty())
            problem = track.problem;
    }
    return "it is damaged (" + problem + ")";
}

}  // namespace pdb
