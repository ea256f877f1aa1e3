// The grammar of a MIDI track's events, written once: what an event is and how long, read
// over a platform::ByteCursor without keeping anything. Every reader of tracks takes its
// events from here, and the byte loops of the conversions take their kinds and lengths:
//
//   delta time   a variable-length quantity
//   0xF0, 0xF7   SysEx: a variable-length count, that many bytes
//   0xF2, 0xF3   song position (2 data bytes), song select (1)
//   0xFF         meta: a type byte, a variable-length count, that many bytes
//   any other    a channel event: a status byte 0x80..0xEF, or one of the system bytes 0xF1,
//                0xF4..0xF6, 0xF8..0xFE read the same way, becomes the running status and
//                takes its DataBytesFor data bytes; a byte below 0x80 is the first data byte
//                of an event under the running status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "midi/smf_format.h"
#include "platform/byte_cursor.h"

namespace midi {

enum class EventKind : unsigned char { Channel, Sysex, SystemCommon, Meta };

// What an event whose first byte (after its delta) is `first` is.
constexpr EventKind KindOf(int first) {
    if (first < kSysexStart)
        return EventKind::Channel;
    if (first == kSysexStart || first == kSysexEnd)
        return EventKind::Sysex;
    if (first == kSongPosition || first == kSongSelect)
        return EventKind::SystemCommon;
    return first == kMetaEvent ? EventKind::Meta : EventKind::Channel;
}

// The data bytes of a song position (2) or song select (1).
constexpr int SystemCommonDataBytes(int first) {
    return first == kSongPosition ? 2 : 1;
}

// The meta events the merge drops: the text-like ones and the channel prefix.
constexpr bool IsDroppedMeta(int type) {
    return (type >= kMetaFirstText && type <= kMetaLastText) || type == kMetaChannelPrefix;
}

// Any length for a delta time or count, as the stream primitives read them (the scanner then
// tells one longer than the file standard's four bytes).
inline constexpr std::size_t kAnyQuantityLength = SIZE_MAX;

// A variable-length quantity of any length at `p` (before `end`), as the merge reads it, by the
// cursor's rule (platform::AddVarLenByte) on a bare pointer, which a merge's loop keeps in a
// register; nothing when the bytes end inside it. `p` moves past it; `bytes` says how long it
// was.
inline bool ReadQuantity(const unsigned char*& p, const unsigned char* end, std::uint32_t* value,
                         std::size_t* bytes = nullptr) {
    std::uint32_t read = 0;
    for (const unsigned char* q = p; q != end;) {
        if (platform::AddVarLenByte(read, *q++)) {
            if (bytes)
                *bytes = static_cast<std::size_t>(q - p);
            p = q;
            *value = read;
            return true;
        }
    }
    return false;
}

// A delta time of one byte (c0 below 0x80) or two (c0 goes on, c1 ends it), from its first two
// bytes, which hold one of the two ((c0 & c1 & 0x80) == 0); `bytes` says which. Told apart by
// arithmetic, not a branch: the two lengths come in no order a processor could foresee. With one
// byte, c0 is the value; with two, its low seven bits shifted up, then c1.
inline __attribute__((always_inline)) std::uint32_t ShortDelta(unsigned c0, unsigned c1,
                                                               std::size_t& bytes) {
    const unsigned two = c0 >> 7;
    bytes = 1 + two;
    return ((c0 & 0x7Fu) << (7 * two)) | (c1 & (0u - two));
}

// One event as the scanner found it. Positions are the cursor's.
struct ScannedEvent {
    std::size_t offset = 0;  // of its delta time
    std::size_t end = 0;     // just past its last byte
    std::uint32_t delta = 0;
    EventKind kind = EventKind::Channel;
    // A channel event's status in force (its own or the running status); else its first byte.
    int status = 0;
    bool runningStatus = false;  // a channel event that leaves its status to the running status
    int metaType = 0;
    // Its delta time or count has more bytes than the file standard's four (only where the
    // scanner reads any length).
    bool longQuantity = false;
    // A channel event's DataBytesFor(status) data bytes; the bytes a SysEx or meta count
    // counts; the data bytes of a song position or select.
    std::span<const unsigned char> data;

    bool IsMeta(int type) const { return kind == EventKind::Meta && metaType == type; }
};

// Why the scanner gave no event, and where each leaves the cursor.
enum class ScanStop : unsigned char {
    None,        // an event was read whole; the cursor is just past it
    CutInDelta,  // the bytes end inside the delta time; the cursor is at the end
    LongDelta,   // the delta time has more bytes than allowed; the cursor is on its first byte
    NoEvent,     // the bytes end after the delta time; the cursor is at the end
    // The bytes end inside the event; the cursor is at the end when a meta's type byte or a
    // count runs off it, just past the count when the counted bytes do, and just past the
    // event's first byte when the data bytes of a channel event, song position or select do.
    CutInEvent,
    LongLength,  // a SysEx or meta count has more bytes than allowed; the cursor is on its first
                 // byte
    NoStatus,    // a data byte with no status in force; the cursor is just past it
};

class EventScanner {
  public:
    // `maxQuantityBytes`: the most bytes a delta time or count may have, or kAnyQuantityLength.
    // `runningStatus`: the status in force before the first event (0 for none).
    EventScanner(platform::ByteCursor& bytes, std::size_t maxQuantityBytes, int runningStatus = 0)
        : bytes_(bytes), maxQuantityBytes_(maxQuantityBytes), running_(runningStatus) {}

    // The next event with its delta time. On a stop the cursor is where the reading stopped:
    // after what was read whole, at the end when a quantity runs off it; the running status is
    // then as it was before the event.
    inline __attribute__((always_inline)) ScanStop Next(ScannedEvent& e) {
        if (NextChannelEvent(e))
            return ScanStop::None;
        return NextAnyEvent(e);
    }

    int RunningStatus() const { return running_; }

  private:
    // The bytes a channel event takes at most with a delta time of one or two bytes, and with
    // one of four.
    static constexpr std::size_t kShortEventRoom = 5;
    static constexpr std::size_t kLongEventRoom = 7;

    // Nearly every event of a song: a channel event after a delta time of up to four bytes,
    // read whole where the bytes surely hold it. False, having read nothing, for any other.
    inline __attribute__((always_inline)) bool NextChannelEvent(ScannedEvent& e) {
        if (bytes_.Remaining() < kShortEventRoom)
            return false;
        const std::size_t at = bytes_.Position();
        const unsigned char* const p = bytes_.Whole().data() + at;
        // A delta time of one or two bytes (ShortDelta). The byte after either is loaded before
        // the length is known, so that one event's reading waits for one load, not two.
        const unsigned c0 = p[0];
        const unsigned c1 = p[1];
        const unsigned c2 = p[2];
        std::size_t deltaBytes;
        std::uint32_t delta;
        int b;
        if ((c0 & c1 & 0x80) == 0) {
            delta = ShortDelta(c0, c1, deltaBytes);
            // Chosen by c0's top bit, as ShortDelta chooses, not by the length it gave: so
            // the choice stays a conditional move rather than a branch.
            b = static_cast<int>((c0 >> 7) ? c2 : c1);
        } else {
            // Three or four bytes, as the longest times of a song take.
            if (bytes_.Remaining() < kLongEventRoom)
                return false;
            const unsigned c3 = p[3];
            delta = ((c0 & 0x7Fu) << 14) | ((c1 & 0x7Fu) << 7) | (c2 & 0x7Fu);
            if ((c2 & 0x80) == 0) {
                deltaBytes = 3;
                b = static_cast<int>(c3);
            } else if ((c3 & 0x80) == 0) {
                deltaBytes = 4;
                delta = (delta << 7) | c3;
                b = p[4];
            } else {
                return false;  // longer than the file standard allows
            }
        }
        const unsigned char* const first = p + deltaBytes;
        if (b >= kSysexStart)
            return false;
        // A branch, not arithmetic: a song mostly goes on under running status, which the
        // processor foresees, and going on at once beats waiting for the status byte.
        int status = running_;
        std::size_t statusBytes = 0;
        if (b & kStatusBit) {
            status = b;
            statusBytes = 1;
        } else if (status == 0) {
            return false;  // a data byte with no status in force
        }
        const auto count = static_cast<std::size_t>(DataBytesFor(status));
        e.offset = at;
        e.delta = delta;
        e.kind = EventKind::Channel;
        e.status = status;
        e.runningStatus = statusBytes == 0;
        e.longQuantity = false;
        e.data = std::span<const unsigned char>(first + statusBytes, count);
        e.end = at + deltaBytes + statusBytes + count;
        running_ = status;
        bytes_.MoveTo(e.end);
        return true;
    }

    // Any event, by the grammar. In line too, so that the cursor's position can stay in a
    // register through the caller's loop.
    inline __attribute__((always_inline)) ScanStop NextAnyEvent(ScannedEvent& e) {
        e.offset = bytes_.Position();
        e.longQuantity = false;
        if (!Quantity(e.delta, e))
            return QuantityStop(ScanStop::LongDelta, ScanStop::CutInDelta);
        const std::optional<unsigned char> first = bytes_.Byte();
        if (!first)
            return ScanStop::NoEvent;
        e.kind = KindOf(*first);
        e.status = *first;
        e.runningStatus = false;
        switch (e.kind) {
            case EventKind::Channel: {
                const std::size_t dataAt = bytes_.Position() - ((*first & kStatusBit) ? 0 : 1);
                if (!(*first & kStatusBit)) {
                    if (running_ == 0)
                        return ScanStop::NoStatus;
                    e.status = running_;
                    e.runningStatus = true;
                }
                const auto count = static_cast<std::size_t>(DataBytesFor(e.status));
                if (!bytes_.Skip(count - (e.runningStatus ? 1 : 0)))
                    return ScanStop::CutInEvent;
                running_ = e.status;
                e.data = bytes_.Whole().subspan(dataAt, count);
                break;
            }
            case EventKind::SystemCommon: {
                const std::optional<std::span<const unsigned char>> data =
                    bytes_.Bytes(static_cast<std::uint64_t>(SystemCommonDataBytes(*first)));
                if (!data)
                    return ScanStop::CutInEvent;
                e.data = *data;
                break;
            }
            case EventKind::Meta: {
                const std::optional<unsigned char> type = bytes_.Byte();
                if (!type)
                    return ScanStop::CutInEvent;
                e.metaType = *type;
                if (ScanStop stop = Counted(e); stop != ScanStop::None)
                    return stop;
                break;
            }
            case EventKind::Sysex:
                if (ScanStop stop = Counted(e); stop != ScanStop::None)
                    return stop;
                break;
        }
        e.end = bytes_.Position();
        return ScanStop::None;
    }

    // A delta time or count; false when it cannot be read.
    inline __attribute__((always_inline)) bool Quantity(std::uint32_t& value, ScannedEvent& e) {
        const std::size_t before = bytes_.Position();
        const std::optional<std::uint32_t> read = bytes_.VarLen(maxQuantityBytes_);
        if (!read)
            return false;
        value = *read;
        e.longQuantity |= bytes_.Position() - before > platform::kMaxVarLenBytes;
        return true;
    }
    // After a quantity could not be read: `tooLong` when it had more bytes than allowed, else
    // `cut`, the cursor moved to the end, which the quantity ran into.
    inline __attribute__((always_inline)) ScanStop QuantityStop(ScanStop tooLong, ScanStop cut) {
        if (bytes_.Remaining() > maxQuantityBytes_)
            return tooLong;
        bytes_.Skip(bytes_.Remaining());
        return cut;
    }
    // A SysEx or meta event's count and the bytes it counts.
    inline __attribute__((always_inline)) ScanStop Counted(ScannedEvent& e) {
        std::uint32_t length = 0;
        if (!Quantity(length, e))
            return QuantityStop(ScanStop::LongLength, ScanStop::CutInEvent);
        const std::optional<std::span<const unsigned char>> data = bytes_.Bytes(length);
        if (!data)
            return ScanStop::CutInEvent;
        e.data = *data;
        return ScanStop::None;
    }

    platform::ByteCursor& bytes_;
    const std::size_t maxQuantityBytes_;
    int running_;
};

}  // namespace midi
