// Reads a whole Standard MIDI File into memory as chunks and events, for inspection and for
// checking converted files. It never trusts a length: a chunk or event that runs past the end
// of the data is reported as a problem and reading stops there.
//
// Events are read the way the conversions read them: status bytes 0x80..0xEF and the system
// bytes 0xF1, 0xF4..0xF6, 0xF8..0xFE take one data byte (0xC_, 0xD_) or two and become the
// running status; 0xF0/0xF7 and 0xFF carry a variable-length count; 0xF2 has 2 data bytes and
// 0xF3 one. Running status starts afresh in every track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/event_flaws.h"

namespace midi {

struct SmfEvent {
    std::size_t offset = 0;  // of the event's delta time in the file
    std::size_t end = 0;     // just past the event's last byte
    std::uint32_t delta = 0;
    std::uint64_t time = 0;            // absolute, in ticks
    std::vector<unsigned char> data;   // the event as written, without its delta
    int status = 0;                    // the status in force: data[0] or the running status
    bool runningStatus = false;        // the event leaves its status to the running status
    EventFlaw flaw = EventFlaw::None;  // what is wrong with it though it reads whole

    // The event with its status byte, as a player sees it.
    std::vector<unsigned char> Message() const;
    bool IsMeta(int type) const { return status == 0xFF && data.size() > 1 && data[1] == type; }
};

struct SmfTrack {
    std::size_t offset = 0;  // of the chunk header
    std::string type;        // "MTrk" in a good file
    std::uint32_t declaredLength = 0;
    std::vector<SmfEvent> events;
    bool endOfTrack = false;  // ended with an End of Track event
    std::string problem;      // empty when the chunk was read whole
};

struct SmfFile {
    std::size_t size = 0;
    std::string type;         // "MThd" in a good file
    bool headerRead = false;  // the 14 bytes of the plain header were there
    std::uint32_t headerLength = 0;
    std::uint16_t format = 0;
    std::uint16_t trackCount = 0;
    std::uint16_t division = 0;
    std::vector<unsigned char> extraHeader;
    std::vector<SmfTrack> tracks;  // every chunk after the header, in file order
    std::string problem;           // a problem of the header or between chunks

    // Whole when every chunk reads to its end (flaws aside).
    bool Whole() const;
    // The first problem found, or empty.
    std::string FirstProblem() const;
    // The first event with a flaw (see event_flaws.h), "track 2: a data byte of 0x80 or more in
    // the event at offset 40", or empty.
    std::string FirstFlaw() const;
};

// How long a variable-length quantity may be: the file standard's four bytes, or any length.
// The program itself writes longer ones: a merge keeps the time of dropped events, so two
// delta times of 28 bits around a dropped text event become one of five bytes, and the stream
// primitives read a quantity of any length. Extract reads back what the program wrote.
enum class VarLenLimit { Standard, None };

// Whether a reading keeps the events, or only checks them: a check tells the same problems
// (flaws aside, which are told of kept events) and allocates nothing per event.
enum class SmfEvents { Kept, Checked };

SmfFile ReadSmf(std::span<const unsigned char> bytes, VarLenLimit limit = VarLenLimit::Standard,
                SmfEvents keep = SmfEvents::Kept);

// Reads events from bytes[begin, end) as the body of a track chunk, up to its End of Track.
// `runningStatus` is the status in force before the first event (0 for none) and afterwards
// the one in force after the last, so that a track cut into pieces reads as one.
SmfTrack ReadTrackEvents(std::span<const unsigned char> bytes, std::size_t begin, std::size_t end,
                         int& runningStatus, VarLenLimit limit = VarLenLimit::Standard);

// "Note On ch 1 key 60 vel 100", "Tempo 500000 us/quarter", "Track Name \"Piano\"" ...
std::string DescribeEvent(const SmfEvent& event);

}  // namespace midi
