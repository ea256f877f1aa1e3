#include "pdb/reassemble.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "midi/memory_stream.h"
#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "pdb/chunk_list_event.h"
#include "platform/byte_order.h"

namespace {

std::uint32_t Be32At(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// False, with what is wrong, when the track of a chunk does not open with the song's own
// chunk-list event or does not reach its End of Track.
bool CheckChunk(const SmfTrack& track, const std::vector<unsigned char>& opening,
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
    if (!track.endOfTrack) {
        problem = "is damaged (" + track.problem + ")";
        return false;
    }
    return true;
}

class TrackWriter {
  public:
    explicit TrackWriter(std::vector<unsigned char>& body) : body_(body) {}

    // A chunk-list event or an End of Track that closed a chunk: only its time stays.
    void Drop(const SmfEvent& event) { Delay(event.delta); }
    void Keep(const SmfEvent& event) {
        Delay(event.delta);
        WriteVarLenTo(pending_, *this);
        body_.insert(body_.end(), event.data.begin(), event.data.end());
        pending_ = 0;
    }
    void EndOfTrack() {
        WriteVarLenTo(pending_, *this);
        body_.insert(body_.end(), kEndOfTrackEvent + 1, std::end(kEndOfTrackEvent));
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
};

void KeepEvents(const SmfTrack& track, TrackWriter& writer) {
    for (std::size_t i = 0; i < track.events.size(); ++i) {
        const SmfEvent& e = track.events[i];
        if (i == 0 || e.IsMeta(kMetaEndOfTrack)) {
            writer.Drop(e);
        } else {
            writer.Keep(e);
        }
    }
}

std::string ChunkName(std::uint32_t id, int index, int chunks) {
    return "chunk " + std::to_string(id) + " (" + std::to_string(index + 1) + " of " +
           std::to_string(chunks) + ")";
}

}  // namespace

ReassembledSong ReassembleSong(const std::vector<unsigned char>& firstChunk,
                               const ChunkLookup& furtherChunk) {
    ReassembledSong song;
    std::optional<ChunkList> list = FindChunkList(firstChunk.data(), firstChunk.size());
    if (!list) {
        song.problem = "its first chunk does not hold a chunk list";
        return song;
    }
    song.chunks = static_cast<int>(list->furtherChunkIds.size()) + 1;
    // FindChunkList has checked that the header and the "MTrk" with its length are there.
    const std::size_t headerLength = Be32At(firstChunk, kChunkTypeSize);
    if (headerLength < kPlainHeaderLength) {
        song.problem = "its first chunk is damaged (header length " + std::to_string(headerLength) +
                       " is less than 6)";
        return song;
    }
    const std::size_t headerEnd = kChunkHeaderSize + headerLength;
    const std::size_t eventsStart = headerEnd + kChunkHeaderSize;
    const std::vector<unsigned char> opening(
        firstChunk.begin() + static_cast<long>(eventsStart + 1),
        firstChunk.begin() + static_cast<long>(eventsStart + 1 + list->eventSize));

    std::vector<unsigned char> body;
    TrackWriter writer(body);
    int runningStatus = 0;
    std::string problem;
    SmfTrack first = ReadTrackEvents(firstChunk, eventsStart, firstChunk.size(), runningStatus);
    if (!CheckChunk(first, opening, list->songId, problem)) {
        song.problem = "its first chunk " + problem;  // nothing of the song is whole
        return song;
    }
    KeepEvents(first, writer);
    song.wholeChunks = 1;
    for (std::uint32_t id : list->furtherChunkIds) {
        const std::vector<unsigned char>* chunk = furtherChunk(id);
        const std::string name = ChunkName(id, song.wholeChunks, song.chunks);
        if (!chunk) {
            song.problem = name + " is missing";
            break;
        }
        SmfTrack track = ReadTrackEvents(*chunk, 0, chunk->size(), runningStatus);
        if (!CheckChunk(track, opening, list->songId, problem)) {
            // A failure's message, made once: clearer as one expression.
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
            song.problem = name + " " + problem;
            break;
        }
        KeepEvents(track, writer);
        ++song.wholeChunks;
    }
    writer.EndOfTrack();

    // The header as stored, saying what the file now is: format 0, one track.
    song.midi.assign(firstChunk.begin(), firstChunk.begin() + static_cast<long>(headerEnd));
    PutBigEndian(0, &song.midi[kChunkHeaderSize], kFieldSize16);
    PutBigEndian(1, &song.midi[kChunkHeaderSize + kFieldSize16], kFieldSize16);
    song.midi.insert(song.midi.end(), {'M', 'T', 'r', 'k'});
    unsigned char length[kChunkLengthSize];
    PutBigEndian(static_cast<std::uint32_t>(body.size()), length, kChunkLengthSize);
    song.midi.insert(song.midi.end(), length, length + kChunkLengthSize);
    song.midi.insert(song.midi.end(), body.begin(), body.end());
    return song;
}
