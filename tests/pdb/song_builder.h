// Songs for the splitter and database tests, and an event reader of the tests' own, so that
// chunks are checked by code that shares nothing with the splitter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/midi_builder.h"

namespace pdb_test {

using midi_test::Bytes;

// Header (14 bytes) plus "MTrk" and length (8 bytes).
inline constexpr std::size_t kSongHeaderBytes = 22;

// A format 0 song of exactly `size` bytes (at least 40): a text event sized to fit, notes of 4
// bytes ("00 90 3C 64"), and End of Track.
Bytes SongOfSize(std::size_t size);

// A format 0 song of about `size` bytes with every kind of event: notes with and without
// running status, program changes, deltas of one to four bytes (some written in a longer
// form than needed), tempo and text meta events, SysEx; ends with End of Track.
Bytes VariedSong(std::size_t size, unsigned seed);

struct TrackEvent {
    std::uint32_t delta = 0;
    Bytes bytes;  // the event as stored (a running-status event without its status)
    bool operator==(const TrackEvent&) const = default;
};

struct ParsedTrack {
    std::vector<TrackEvent> events;
    bool endOfTrack = false;  // the last event is an End of Track
    bool complete = true;     // false when the bytes end inside an event
    std::size_t used = 0;     // bytes read
};

// Reads events from data[from, to) until an End of Track (included) or the end.
ParsedTrack ReadEvents(const Bytes& data, std::size_t from = 0, std::size_t to = SIZE_MAX);

// Where the first track's events start (after the header and the "MTrk" length), and the
// bytes from there to the end of the file.
std::size_t AfterTrackHeaderOffset(const Bytes& file);
Bytes AfterTrackHeader(const Bytes& file);
std::uint32_t Be32At(const Bytes& data, std::size_t at);

}  // namespace pdb_test
