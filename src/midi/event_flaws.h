// Damage that leaves an event readable: the merge reads such an event whole and copies it as its
// rules say, but no MIDI file holds it, and other programs refuse the file. Every reader of
// tracks finds these the same way, with one EventFlawFinder per track fed its events in order
// (the one-pass merge checks its channel events in line, by the same rules without a branch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "midi/event_scanner.h"
#include "midi/smf_format.h"

namespace midi {

enum class EventFlaw : unsigned char {
    None,
    // A data byte of 0x80 or more in a channel event, a song position or a song select.
    HighDataByte,
    // A byte of 0x80 or more inside a SysEx message (its closing 0xF7 aside); an escape (0xF7
    // with no message open) may carry any bytes.
    HighSysexByte,
    // 0xF1, 0xF4..0xF6, 0xF8..0xFE: messages of the wire, not of a file (the merge reads them
    // as channel events of two data bytes).
    SystemStatus,
    // Data bytes under running status after a SysEx, song position or song select event, any
    // of which ends running status.
    StatusCancelled,
    // A sequence number, channel prefix, tempo, SMPTE offset, time or key signature too short
    // for its fields, or a time or key signature out of their ranges.
    BadMeta,
    // A delta time or SysEx or meta count of more than four bytes, which the merge reads (the
    // highest bits lost past 32) but the file standard allows no reader to take.
    LongQuantity,
};
inline constexpr int kEventFlawKinds = static_cast<int>(EventFlaw::LongQuantity) + 1;

class EventFlawFinder {
  public:
    // A channel event, or a system byte read as one: `hasStatus` when it carries its status
    // byte; `data` its DataBytesFor(status) data bytes.
    EventFlaw Channel(bool hasStatus, int status, const unsigned char* data) {
        // Without a branch: events with and without their status come in no foreseeable order.
        statusCancelled_ = statusCancelled_ && !hasStatus;
        if (status >= kSysexStart)
            return EventFlaw::SystemStatus;
        if (!hasStatus && statusCancelled_)
            return EventFlaw::StatusCancelled;
        const int second = DataBytesFor(status) == 2 ? data[1] : 0;
        return ((data[0] | second) & kStatusBit) ? EventFlaw::HighDataByte : EventFlaw::None;
    }
    // A song position (two data bytes) or song select (one).
    EventFlaw SongPositionOrSelect(int status, const unsigned char* data) {
        statusCancelled_ = true;
        const int second = status == kSongPosition ? data[1] : 0;
        return ((data[0] | second) & kStatusBit) ? EventFlaw::HighDataByte : EventFlaw::None;
    }
    // A SysEx event, 0xF0 or 0xF7 (`first`), with its `length` bytes after the count.
    EventFlaw Sysex(int first, const unsigned char* body, std::size_t length);
    // A meta event of `type` with its `length` bytes of data.
    static EventFlaw Meta(int type, const unsigned char* data, std::size_t length);
    // Any event as the scanner read it, by its kind (a long quantity aside, which the reader
    // that allows one tells apart).
    EventFlaw Event(const midi::ScannedEvent& e) {
        switch (e.kind) {
            case midi::EventKind::Channel:
                return Channel(!e.runningStatus, e.status, e.data.data());
            case midi::EventKind::SystemCommon:
                return SongPositionOrSelect(e.status, e.data.data());
            case midi::EventKind::Sysex:
                return Sysex(e.status, e.data.data(), e.data.size());
            case midi::EventKind::Meta:
                break;
        }
        return Meta(e.metaType, e.data.data(), e.data.size());
    }

  private:
    bool statusCancelled_ = false;  // a system event came after the last status byte
    bool sysexOpen_ = false;        // a message began by 0xF0 has not yet met its 0xF7
};

// "a data byte of 0x80 or more": what is wrong with one event.
const char* FlawName(EventFlaw flaw);
// "3 events with a data byte of 0x80 or more": how many events of a track have it.
std::string FlawCount(EventFlaw flaw, std::uint64_t count);

}  // namespace midi
