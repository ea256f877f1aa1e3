// The merge of a format 1 file's tracks in one pass, giving byte for byte what the pairwise
// merge gives.
//
// The pairwise merge makes, for k = 2..N, the body M(k) of tracks 1..k from M(k-1) and track
// k. Its events come in the order of (time, track, place in the track): earlier tracks win
// ties, and every pass keeps the times. What a pass cannot keep is running status: pass k
// inserts a status byte before an event that relied on it wherever the status last written in
// its own output differs, or that output can no longer rely on it. Once inserted, the status
// stays in every later pass. So an event of track j carries a status byte exactly when some
// pass from max(j, 2) to N would insert one, and one pass over all tracks can decide that by
// keeping, for every pass at once, the status it would have in force:
//   - an event of track j is in passes max(j, 2)..N: a channel event leaves its status in
//     force there, a kept SysEx, system-common or meta event leaves none;
//   - a dropped event of track j (a text-like meta, a channel prefix, its End of Track) is read
//     only by pass max(j, 2), and leaves no status in force there alone;
//   - pass k (from 3) reads the End of Track that ends M(k-1) right after the last event of
//     tracks 1..k-1 that is written, and has no status in force from there.
// Those statuses, over passes 2..N, are kept as a stack of segments (one value over a run of
// passes, the topmost run reaching pass N) and a set of single passes with none in force. An
// event of track j needs no status byte when the top segment starts at or before max(j, 2),
// holds its status, and no single pass from max(j, 2) up is without one. For a file of up to
// 63 tracks, the usual one, the stack and the set are bits of one word each.
//
// Damage changes none of that. The pairwise merge reads a later track from its header to its
// End of Track, wherever its chunk's length ends it; a track that breaks off (cut short, or at
// a data byte with no status in force) ends after its last whole event, the event it broke
// off in taken back with the status as it was, and is the last track merged. So a damaged
// file's tracks are taken as merge_reading finds them, each up to its last whole event, and
// where one breaks off it is cut, which changes no status.
//
// Nor do the latest times, though a pass does not keep every time. It measures each track's
// next event from the last event it wrote, in 32 bits, and adds the delta after a dropped one
// to that: where the sum passes 2^32 it wraps, and the track's later events come 2^32 ticks
// earlier (PlannedTimes). Whether it does depends on the written events of the tracks before,
// so the wraps of each track are worked out from those (PlanWraps) before the one pass, which
// then takes every time as its pass has it. Pass 2, whose both tracks may drop events, is the
// pairwise merge's own, and the rest merged after it (MergeLateTimes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "midi/event_flaws.h"
#include "midi/event_scanner.h"
#include "midi/memory_stream.h"
#include "midi/merge_reading.h"
#include "midi/track_merge.h"

namespace midi {

namespace {

// Times in ticks from the start of the song. A pass of the pairwise merge keeps only the time
// from the last event it wrote to the next one of each track, in 32 bits; the times themselves
// may go far beyond (a source of at most 2^32 bytes, each delta below 2^32, stays below 2^64).
using Ticks = std::uint64_t;
// The longest time a pass keeps from one event to the next, and where it wraps.
constexpr Ticks kLongestDelta = 0xFFFFFFFFu;
constexpr Ticks kWrap = kLongestDelta + 1;
constexpr int kNoStatus = 0;
// A track's running status: its byte, and above it the mark of a system event after it.
constexpr int kStatusBits = 0xFF;
constexpr int kStatusEnded = 0x100;
constexpr int kFirstPass = 2;
// How many events go between two looks at the cancel check.
constexpr unsigned kEventsPerCancelCheck = 1u << 16;

bool IsSystemEvent(int b) {
    return midi::KindOf(b) != midi::EventKind::Channel;
}

// A variable-length quantity as the merge reads it (any length); false when the end came
// first. One longer than the file standard's four bytes sets `*longSeen`: the merge reads it,
// but no MIDI file holds it.
inline bool ReadQuantity(const unsigned char*& p, const unsigned char* end, std::uint32_t* value,
                         unsigned char* longSeen) {
    std::size_t bytes = 0;
    if (!midi::ReadQuantity(p, end, value, &bytes))
        return false;
    *longSeen |= static_cast<unsigned char>(bytes > platform::kMaxVarLenBytes);
    return true;
}

// A delta time. Nearly all are one or two bytes, in no order the processor could foresee, so
// those two lengths are told apart by arithmetic rather than by a branch; longer ones, and a
// delta at the very end of a track, go the general way.
inline bool ReadDelta(const unsigned char*& p, const unsigned char* end, std::uint32_t* value,
                      unsigned char* longSeen) {
    if (end - p >= 2) {
        const unsigned c0 = p[0];
        const unsigned c1 = p[1];
        if ((c0 & c1 & 0x80) == 0) {
            std::size_t bytes;
            *value = midi::ShortDelta(c0, c1, bytes);
            p += bytes;
            return true;
        }
    }
    return ReadQuantity(p, end, value, longSeen);
}

// Output bytes in the shape the shared quantity writer takes.
struct OctetWriter {
    Octet* next;
    void Put(int value) { *next++ = static_cast<Octet>(value); }
};

inline Octet* WriteQuantity(std::uint32_t value, Octet* out) {
    if (value < 0x80) {
        *out++ = static_cast<Octet>(value);
        return out;
    }
    OctetWriter writer{out};
    WriteVarLenRest(value, writer);
    return writer.next;
}

// A delta time, one or two bytes told apart without a branch (see ReadDelta): both bytes are
// stored whatever the length, the second overwritten by what follows a one-byte delta.
inline Octet* WriteDelta(std::uint32_t value, Octet* out) {
    if (value >= 0x4000)
        return WriteQuantity(value, out);
    const unsigned two = value >= 0x80;
    out[0] = static_cast<Octet>(two ? 0x80 | (value >> 7) : value);
    out[1] = static_cast<Octet>(value & 0x7F);
    return out + 1 + two;
}

inline Octet* Copy(const unsigned char*& from, std::size_t count, Octet* out) {
    std::memcpy(out, from, count);
    from += count;
    return out + count;
}

// A channel event of 1 to 3 bytes as the source has it, without a branch on its length: three
// bytes are copied whatever the count (the caller has checked that the track holds them, and
// the output has room to spare) and both positions move on by the count.
inline Octet* CopyChannelEvent(const unsigned char*& from, int count, Octet* out) {
    out[0] = static_cast<Octet>(from[0]);
    out[1] = static_cast<Octet>(from[1]);
    out[2] = static_cast<Octet>(from[2]);
    from += count;
    return out + count;
}

// What a track's next event is, found one event ahead: when its turn comes, the time of the
// event after it is known already, so the choice of the event after that need not wait for
// this one's bytes to be read.
enum class EventKind : unsigned char {
    Channel,  // a channel event, written with its status where a pass would insert it
    Kept,     // SysEx, song position or select, a kept meta event: written, no status after
    Dropped,  // a text-like meta or a channel prefix: read only
    End,      // the End of Track: read only, the track has ended
    Cut,      // where a damaged track ends short of its End of Track: nothing, the track has
              // ended (TrackSpans::Readings only)
};

// Where the tracks' events are taken from.
enum class TrackSpans {
    // Each track's chunk, by its length: right for a file whose later tracks end their chunks
    // with their End of Track; anything else, damage included, makes the merge give up.
    ChunkLengths,
    // Each track up to its last whole event, as merge_reading finds it where the pairwise merge
    // does: every event there is whole, and a track that ends short of its End of Track is cut
    // there. kReadPast bytes follow every span (see TracksAsRead).
    Readings,
};

// The top bits of a channel event's bytes after its first, read as the two bytes p[1] and
// p[2] (low, high), by the event's length.
constexpr unsigned kDataBitsAfterFirst[4] = {0, 0, 0x0080, 0x8080};

// The most bytes the merge reads past the end of an event at the end of the data: a channel
// event of one byte is read as three.
constexpr std::size_t kReadPast = 2;

// A dropped event (or the End of Track) of a track whose pass may wrap, as PlanWraps works it
// out: where TrackTree places it, and whether the time of the track's next event wraps there.
struct PlannedDrop {
    Ticks key;
    bool wraps;
};

struct TrackState {
    const unsigned char* event = nullptr;  // the next event's first byte
    const unsigned char* after = nullptr;  // the first byte of the event after it (its delta read)
    const unsigned char* end = nullptr;    // the end of its chunk
    Ticks afterTime = 0;     // when the event after it comes; the keys' kEnded once it has ended
    Ticks writtenTime = 0;   // before a dropped event: when its track's last written one came
    int status = kNoStatus;  // the track's running status (kStatusEnded marked), that of
                             // its next event on
    int pass = kFirstPass;   // the first pass that reads it
    EventKind kind = EventKind::Channel;
    unsigned char length = 0;             // a channel event's bytes in the source
    unsigned char hasStatus = 0;          // does a channel event carry its status byte?
    unsigned char longQuantity = 0;       // a delta time or count of more than 4 bytes was read
    const unsigned char* data = nullptr;  // a kept event's data, after its type and length
    std::uint32_t dataLength = 0;
    EventFlawFinder flaws;
};

// True when the events from `p` (an event, its delta read) hold one that is written before
// the End of Track, or the end of the track's span. A rest that is not whole counts as written:
// the merge meets the damage there.
bool WrittenEventAhead(const unsigned char* p, const unsigned char* end) {
    for (;;) {
        if (p == end)
            return false;
        if (end - p < 2 || p[0] != kMetaEvent)
            return true;
        const int type = p[1];
        if (type == kMetaEndOfTrack)
            return false;
        if (!IsDroppedMeta(type))
            return true;
        p += 2;
        std::uint32_t length;
        unsigned char longSeen = 0;  // told where the event is read
        if (!ReadQuantity(p, end, &length, &longSeen) || static_cast<std::size_t>(end - p) < length)
            return true;
        p += length;
        std::uint32_t delta;
        if (p == end)
            return false;
        if (!ReadQuantity(p, end, &delta, &longSeen))
            return true;
    }
}

// Reads the time of the event after one that came at `time`, which ends before `p`: false
// when the delta time there is cut short. With spans as read, the end of the span there is a
// cut that comes at once.
template <TrackSpans kSpans>
inline __attribute__((always_inline)) bool ReadTimeAfter(TrackState& track, const unsigned char* p,
                                                         Ticks time) {
    if (kSpans == TrackSpans::Readings && p == track.end) {
        track.after = p;
        track.afterTime = time;
        return true;
    }
    std::uint32_t delta;
    if (!ReadDelta(p, track.end, &delta, &track.longQuantity))
        return false;
    track.after = p;
    track.afterTime = time + delta;
    return true;
}

// True when the event at `p` (its delta read, whole) is dropped by the merge: a text-like meta,
// a channel prefix or the End of Track.
bool IsDroppedAt(const unsigned char* p) {
    return p[0] == kMetaEvent && (IsDroppedMeta(p[1]) || p[1] == kMetaEndOfTrack);
}

// How TrackTree compares events: by time, then by track, as one number. For the usual song 48
// bits of time and 16 of track in 64; for the latest times 64 bits of time, the track apart.
// kEnded, the time of a track that has ended, is above every time an event may have.
struct NarrowKeys {
    using Key = std::uint64_t;
    static constexpr Ticks kEnded = (Ticks{1} << 48) - 1;
    static Key Make(Ticks time, std::size_t track) { return (time << 16) | track; }
    static Ticks Time(Key key) { return key >> 16; }
    static std::size_t Track(Key key) { return static_cast<std::size_t>(key & 0xFFFF); }
};
struct WideKeys {
    using Key = unsigned __int128;
    static constexpr Ticks kEnded = ~Ticks{0};
    static Key Make(Ticks time, std::size_t track) { return (Key{time} << 64) | track; }
    static Ticks Time(Key key) { return static_cast<Ticks>(key >> 64); }
    static std::size_t Track(Key key) { return static_cast<std::size_t>(static_cast<Ticks>(key)); }
};

// When each track's events come, and where TrackTree places them.
//
// UnwrappedTimes: the times as the deltas give them, each event placed at its time. Right as
// long as no pass wraps, which is certain where no track's dropped events span 2^32 ticks or
// more from its last written event (a pass measures from the last event it wrote, of either
// track, which is no earlier): the merge gives up (false) where one does, or where a time
// passes what the keys hold, and says so in `late`. FastTimes is the usual song's, in narrow
// keys.
template <class KeysType>
struct UnwrappedTimes {
    using Keys = KeysType;
    static constexpr Ticks kLast = Keys::kEnded - 1;

    bool late = false;  // a time was refused (not damage)

    // Where the event at `p` of track `t`, which comes at `time`, is placed.
    Ticks KeyAt(const TrackState& /*track*/, std::size_t /*t*/, const unsigned char* /*p*/,
                Ticks time) const {
        return time;
    }
    // Where the event after the next one of track `t` is placed.
    Ticks NextKey(const TrackState& track, std::size_t /*t*/) const { return track.afterTime; }
    template <TrackSpans kSpans>
    bool After(TrackState& track, std::size_t /*t*/, const unsigned char* p, Ticks time) {
        return ReadTimeAfter<kSpans>(track, p, time) && Takes(track.afterTime <= kLast);
    }
    // After a dropped event at `time`, its track's last written event at `written`.
    template <TrackSpans kSpans>
    bool AfterDropped(TrackState& track, std::size_t /*t*/, const unsigned char* p, Ticks time,
                      Ticks written) {
        return ReadTimeAfter<kSpans>(track, p, time) &&
               Takes(track.afterTime <= kLast && track.afterTime - written <= kLongestDelta);
    }
    void Ended(TrackState& track, std::size_t /*t*/, Ticks /*time*/, bool /*endOfTrack*/) {
        track.afterTime = Keys::kEnded;
    }

  private:
    // Whether the time in question is taken; a time refused is noted.
    bool Takes(bool taken) {
        if (!taken)
            late = true;
        return taken;
    }
};
using FastTimes = UnwrappedTimes<NarrowKeys>;

// PlannedTimes: the times as the passes of the pairwise merge have them. A pass keeps the time
// of a track's next event as the time from the last event it wrote (of either track), L, in 32
// bits; after a dropped event at P it adds the next delta to that, so that where P - L + delta
// reaches 2^32 it wraps, and the track's next event comes at P + delta - 2^32, its later ones as
// much earlier. Once passed, a pass's times stay in every later pass: the next one reads them
// from its body as deltas. Which dropped events wrap is worked out before the merge (PlanWraps),
// in each track's plan.
//
// An event's place in TrackTree is its time, but for a dropped event of a planned track, whose
// time may be later than that of the events after it: it is placed at the least time of itself
// and the events after it up to the next written one (its plan's key). That is no earlier than
// the pass's L at it, and no later than its own time, so the pass that reads it finds it
// between the same written events of the tracks before, as that pass does.
class PlannedTimes {
  public:
    using Keys = WideKeys;

    // `plans` holds, for each track, its dropped events and End of Track in order, or nothing
    // where its pass never wraps; it must outlive this.
    explicit PlannedTimes(const std::vector<std::vector<PlannedDrop>>& plans)
        : plans_(plans.size()), afterKeys_(plans.size()) {
        for (std::size_t t = 0; t < plans.size(); ++t)
            plans_[t] = plans[t].empty() ? nullptr : plans[t].data();
    }

    Ticks KeyAt(const TrackState& track, std::size_t t, const unsigned char* p, Ticks time) const {
        return plans_[t] && p != track.end && IsDroppedAt(p) ? plans_[t]->key : time;
    }
    Ticks NextKey(const TrackState& /*track*/, std::size_t t) const { return afterKeys_[t]; }
    template <TrackSpans kSpans>
    bool After(TrackState& track, std::size_t t, const unsigned char* p, Ticks time) {
        if (!ReadTimeAfter<kSpans>(track, p, time))
            return false;
        afterKeys_[t] = KeyAt(track, t, track.after, track.afterTime);
        return true;
    }
    template <TrackSpans kSpans>
    bool AfterDropped(TrackState& track, std::size_t t, const unsigned char* p, Ticks time,
                      Ticks /*written*/) {
        const bool wraps = plans_[t] && (plans_[t]++)->wraps;
        if (!ReadTimeAfter<kSpans>(track, p, time))
            return false;
        if (wraps)
            track.afterTime -= kWrap;
        afterKeys_[t] = KeyAt(track, t, track.after, track.afterTime);
        return true;
    }
    void Ended(TrackState& track, std::size_t t, Ticks /*time*/, bool endOfTrack) {
        if (endOfTrack && plans_[t])
            ++plans_[t];
        track.afterTime = Keys::kEnded;
        afterKeys_[t] = Keys::kEnded;
    }

  private:
    std::vector<const PlannedDrop*> plans_;  // each track's, from its next dropped event on
    std::vector<Ticks> afterKeys_;           // where each track's event after its next goes
};

// Makes the event at `track.after`, which comes at `time`, the track's next one: what it is,
// and when the one after it comes. False where the track is damaged there: the event or the
// delta after it cut short, a data byte with no status in force, bytes after a later track's
// End of Track; and for a time `times` cannot take (see UnwrappedTimes). `flawed`
// becomes true where the event has a flaw (event_flaws.h), or it is the End of Track of the
// first track and bytes follow it.
//
// With the spans of TrackSpans::Readings every event is whole, and the span's end is where the
// track ends: the event there is a cut, and an event right before it has a cut after it, at its
// own time. Only a time the merge cannot take is false.
//
// `previousTime` is when the track's event before this one came (0 for its first).
template <TrackSpans kSpans, class Times>
inline __attribute__((always_inline)) bool ReadEventAhead(TrackState& track, std::size_t t,
                                                          Ticks time, Ticks previousTime,
                                                          unsigned& flawed, Times& times) {
    const unsigned char* p = track.after;
    const unsigned char* const end = track.end;
    track.event = p;
    // Every event of a whole track takes three bytes at least with what follows it (its End of
    // Track does), so the two bytes after its first can be read before they are known to
    // belong to it. A span as read may end with a shorter one, but kReadPast bytes follow it.
    if (end - p < 3) {
        if (kSpans == TrackSpans::ChunkLengths)
            return false;
        if (p == end) {
            track.kind = EventKind::Cut;
            times.Ended(track, t, time, false);
            flawed |= track.longQuantity;
            return true;
        }
    }
    const int b = *p;
    if (!IsSystemEvent(b)) {
        // With its status byte or under running status: the two come in no order the
        // processor could foresee, so the status is chosen by a mask of b's top bit.
        const int hasStatus = b >> 7;
        const int status = (b & -hasStatus) | (track.status & (hasStatus - 1));
        if (status == kNoStatus)
            return false;
        track.kind = EventKind::Channel;
        track.status = status & kStatusBits;
        track.hasStatus = static_cast<unsigned char>(hasStatus);
        const int dataCount = DataBytesFor(status);
        track.length = static_cast<unsigned char>(hasStatus + dataCount);
        // Its flaws (event_flaws.h), without a branch: a system status, or a running status
        // that a system event ended (both 0xF0 or above here, so that 0x10 more carries into
        // bit 8), or a data byte of 0x80 or more among the event's bytes after its first (the
        // first one is a data byte only under running status, and below 0x80 then).
        const unsigned afterFirst = p[1] | (unsigned{p[2]} << 8);
        flawed |= (afterFirst & kDataBitsAfterFirst[track.length]) |
                  ((static_cast<unsigned>(status) + 0x10) >> 8);
        p += track.length;
    } else {
        const EventKind previous = track.kind;
        std::uint32_t length;
        if (b == kMetaEvent) {
            const int type = p[1];
            track.kind = type == kMetaEndOfTrack ? EventKind::End
                         : IsDroppedMeta(type)   ? EventKind::Dropped
                                                 : EventKind::Kept;
            p += 2;
            if (!ReadQuantity(p, end, &length, &track.longQuantity))
                return false;
        } else if (b == kSysexStart || b == kSysexEnd) {
            track.kind = EventKind::Kept;
            ++p;
            if (!ReadQuantity(p, end, &length, &track.longQuantity))
                return false;
        } else {
            track.kind = EventKind::Kept;
            ++p;
            length = static_cast<std::uint32_t>(midi::SystemCommonDataBytes(b));
        }
        if (static_cast<std::size_t>(end - p) < length)
            return false;
        track.data = p;
        track.dataLength = length;
        p += length;
        if (track.kind == EventKind::End) {
            // A later track must end where its chunk does, for the next one to be where the
            // chunk lengths put it; what follows the first track's is left out.
            times.Ended(track, t, time, true);
            // Its quantities are all read: one too long is a flaw of the track.
            flawed |= static_cast<unsigned>(p != end) | track.longQuantity;
            return t == 0 || p == end;
        }
        EventFlaw flaw;
        if (b == kMetaEvent) {
            flaw = EventFlawFinder::Meta(track.event[1], p - length, length);
        } else {
            flaw = b == kSongPosition || b == kSongSelect
                       ? track.flaws.SongPositionOrSelect(b, p - length)
                       : track.flaws.Sysex(b, p - length, length);
            // They end running status: the merge takes the track's on all the same, and a data
            // byte relying on it is a flaw, which the mark says.
            if (track.status != kNoStatus)
                track.status |= kStatusEnded;
        }
        flawed |= static_cast<unsigned>(flaw != EventFlaw::None);
        if (track.kind == EventKind::Dropped) {
            // A pass adds up the times around the dropped events that follow a written one in
            // 32 bits: a sum that does not fit may wrap there.
            const Ticks written = previous == EventKind::Dropped ? track.writtenTime : previousTime;
            track.writtenTime = written;
            return times.template AfterDropped<kSpans>(track, t, p, time, written);
        }
    }
    return times.template After<kSpans>(track, t, p, time);
}

// The status in force in every pass 2..N: a stack of segments and a set of single passes with
// none in force (see the top of the file). For any number of passes.
class PassStatusStack {
  public:
    // For passes 2..`lastPass`: never more segments than passes.
    explicit PassStatusStack(int lastPass)
        : segments_(static_cast<std::size_t>(lastPass) + 1), top_(segments_.data()) {
        *top_ = {kFirstPass, kNoStatus};
    }

    // True when every pass from `pass` up has `status` in force.
    bool Holds(int pass, int status) const {
        const Segment& top = *top_;
        return top.value == status && top.start <= pass && noneTop_ < pass;
    }
    // Passes `pass`..N get `status` in force (kNoStatus for none).
    inline __attribute__((always_inline)) void Set(int pass, int status) {
        // Often the status in force already (a track going on under its own status).
        if (top_->value == status && top_->start <= pass) {
            if (noneTop_ >= pass)
                ClearNoneFrom(pass);
            return;
        }
        SetAnew(pass, status);
    }
    // Passes low..high have no status in force until an event sets one.
    void ClearRange(int low, int high) {
        auto after = none_.upper_bound(low);
        if (after != none_.begin()) {
            auto before = std::prev(after);
            if (before->second + 1 >= low) {
                low = before->first;
                high = std::max(high, before->second);
                after = none_.erase(before);
            }
        }
        while (after != none_.end() && after->first <= high + 1) {
            high = std::max(high, after->second);
            after = none_.erase(after);
        }
        none_.emplace(low, high);
        noneTop_ = std::max(noneTop_, high);
    }

  private:
    struct Segment {
        int start;
        int value;
    };

    __attribute__((noinline)) void SetAnew(int pass, int status) {
        while (top_ != segments_.data() && top_->start >= pass) --top_;
        if (top_->start >= pass) {
            top_->value = status;
        } else if (top_->value != status) {
            *++top_ = {pass, status};
        }
        if (noneTop_ >= pass)
            ClearNoneFrom(pass);
    }
    void ClearNoneFrom(int pass) {
        while (!none_.empty()) {
            auto last = std::prev(none_.end());
            if (last->first >= pass) {
                none_.erase(last);
            } else {
                last->second = std::min(last->second, pass - 1);
                break;
            }
        }
        noneTop_ = none_.empty() ? 0 : std::prev(none_.end())->second;
    }

    std::vector<Segment> segments_;  // starts ascending up to top_; neighbours differ
    Segment* top_;
    std::map<int, int> none_;  // disjoint runs of passes, first -> last
    int noneTop_ = 0;          // the last pass of the last run, 0 when none
};

// The same for at most 63 passes, as bits: bit k of `starts_` set where a segment starts at
// pass k, bit k of `none_` set where pass k has no status in force. Nothing here branches:
// which pass an event sets, and to what, changes from one event to the next with no pattern.
class PassStatusBits {
  public:
    static constexpr int kMostPasses = 63;

    explicit PassStatusBits(int /*lastPass*/) {
        starts_ = Bit(kFirstPass);
        values_[kFirstPass] = kNoStatus;
    }

    bool Holds(int pass, int status) const {
        // Each part is worked out, not branched on.
        return (topValue_ == status) & (topStart_ <= pass) & ((none_ >> pass) == 0);
    }
    void Set(int pass, int status) {
        // The segments starting at `pass` or above go, the bottom one (at pass 2) excepted; a
        // new one starts at `pass` unless the one now on top holds `status` already. The
        // value is stored either way: where no segment starts at `pass` it is never read, and
        // where the bottom one does (`pass` 2) it holds `status` already or takes it.
        const std::uint64_t below = Bit(pass) - 1;
        const std::uint64_t kept = starts_ & (below | Bit(kFirstPass));
        const int under = 63 - __builtin_clzll(kept);
        const bool differs = values_[under] != status;
        starts_ = kept | (std::uint64_t{differs} << pass);
        values_[pass] = static_cast<unsigned char>(status);
        topStart_ = differs ? pass : under;
        topValue_ = status;
        none_ &= below;
    }
    void ClearRange(int low, int high) { none_ |= (Bit(high) - Bit(low)) | Bit(high); }

  private:
    static std::uint64_t Bit(int pass) { return std::uint64_t{1} << pass; }

    std::uint64_t starts_;
    std::uint64_t none_ = 0;
    unsigned char values_[kMostPasses + 1] = {};
    // The top segment, kept apart so that a look at it reads no memory.
    int topStart_ = kFirstPass;
    int topValue_ = kNoStatus;
};

// Which track's event comes next: the smallest (time, track), as the pairwise merge orders
// them. A tournament tree whose root holds the smallest key; it gives the track and its time
// (`Next`) and is told when that track's next event comes (`Moved`; Keys::kEnded once it has
// ended). A new key climbs its path by plain minimums, with no branch to mispredict, so the
// cost of an event is the same whatever the keys.
template <class Keys>
class TrackTree {
  public:
    using Key = typename Keys::Key;

    explicit TrackTree(std::size_t tracks) {
        while (leaves_ < tracks) leaves_ *= 2;
        tree_.assign(2 * leaves_, kNone);
    }
    void Put(std::size_t track, Ticks time) { tree_[leaves_ + track] = Keys::Make(time, track); }
    // After the Puts.
    void Start() {
        for (std::size_t node = leaves_ - 1; node >= 1; --node)
            tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
        smallest_ = tree_[1];
    }
    // False when every track has ended: an ended track's key is above every other's.
    bool Next(std::size_t* track, Ticks* time) const {
        *track = Keys::Track(smallest_);
        *time = Keys::Time(smallest_);
        return *time != Keys::kEnded;
    }
    void Moved(std::size_t track, Ticks time) { Replace(track, Keys::Make(time, track)); }

  private:
    static constexpr Key kNone = ~Key{0};
    // The minimum climbs in a register, so no step waits for the store of the one before,
    // and the root's stays there for the next choice.
    void Replace(std::size_t track, Key key) {
        Key* tree = tree_.data();
        std::size_t node = leaves_ + track;
        tree[node] = key;
        for (; node > 1; node /= 2) {
            key = std::min(key, tree[node ^ 1]);
            tree[node / 2] = key;
        }
        smallest_ = key;
    }

    std::size_t leaves_ = 1;
    std::vector<Key> tree_;
    Key smallest_ = kNone;  // the root's key
};

// The merged body, appended to `body`. The merge writes through a position and an end of room
// of its own, kept in registers; it checks the room once per event and has it grown here when
// it runs short, so that only what is written is ever touched.
class BodyWriter {
  public:
    // The most a channel event writes: a delta of up to five bytes, an inserted status, three
    // bytes copied (see CopyChannelEvent and WriteDelta).
    static constexpr std::size_t kEventRoom = 16;

    BodyWriter(std::vector<unsigned char>& body, std::size_t expected)
        : body_(body), start_(body.size()) {
        body_.resize(start_ + expected + kEventRoom);
    }
    // Where the body goes, and the end of the room for it.
    Octet* Begin() { return At(start_); }
    Octet* End() { return At(body_.size()); }
    // Room for `count` more bytes after `out`, which is returned where it now is.
    __attribute__((noinline)) Octet* Grow(Octet* out, std::size_t count) {
        const std::size_t written = Written(out);
        body_.resize(std::max(written + count + kEventRoom, body_.size() * 2));
        return At(written);
    }
    // Cuts the body to what was written up to `out`.
    void Finish(Octet* out) { body_.resize(Written(out)); }
    // Takes everything back: the body is as it was handed in.
    void Undo() { body_.resize(start_); }

  private:
    Octet* At(std::size_t offset) { return reinterpret_cast<Octet*>(body_.data() + offset); }
    std::size_t Written(const Octet* out) const {
        return static_cast<std::size_t>(out - reinterpret_cast<const Octet*>(body_.data()));
    }

    std::vector<unsigned char>& body_;
    const std::size_t start_;
};

// The merge proper, for either way of keeping the passes' statuses, of finding the tracks and of
// knowing their times. `*anyFlaw` says on true whether an event read has a flaw, or the first
// track goes on after its End of Track.
template <class PassStatus, TrackSpans kSpans, class Times>
bool MergeAll(std::vector<TrackState>& state, std::vector<unsigned char>& body,
              std::size_t trackBytes, const CancelCheck& cancelled, int* result, bool* anyFlaw,
              Times& times) {
    // The merged body is at most half as long again as the tracks: it gains a status byte at
    // most for every event under running status, which takes two bytes at least with its
    // delta, and a delta grows only where a dropped event before it has gone. Room for that
    // much is made once, so that the body is never moved while it is written.
    BodyWriter writer(body, trackBytes + trackBytes / 2 + sizeof kEndOfTrackEvent);
    Octet* out = writer.Begin();
    Octet* roomEnd = writer.End();
    auto room = [&](std::size_t count) {
        if (static_cast<std::size_t>(roomEnd - out) < count) {
            out = writer.Grow(out, count);
            roomEnd = writer.End();
        }
    };
    auto damaged = [&writer] {
        writer.Undo();
        return false;
    };

    // Track t (from 0) is track t + 1 of the file; its events are in passes max(t + 1, 2)..N.
    // Pass k (from 3) reads the end of the merged tracks 1..k-1 right after the last written
    // of their events: once every one of them has written its last.
    const std::size_t n = state.size();
    PassStatus passes(static_cast<int>(n));
    std::vector<bool> done(n);
    std::size_t doneUpTo = 0;  // tracks 0..doneUpTo-1 have written their last events
    auto markDone = [&](std::size_t t) {
        done[t] = true;
        const std::size_t before = doneUpTo;
        while (doneUpTo < n && done[doneUpTo]) ++doneUpTo;
        const std::size_t low = std::max<std::size_t>(3, before + 2);
        const std::size_t high = std::min(n, doneUpTo + 1);
        if (low <= high)
            passes.ClearRange(static_cast<int>(low), static_cast<int>(high));
    };
    TrackTree<typename Times::Keys> next(n);
    unsigned flawed = 0;
    for (std::size_t t = 0; t < n; ++t) {
        TrackState& track = state[t];
        std::uint32_t delta = 0;
        // A span as read may hold no event at all: it is cut at once.
        const bool empty = kSpans == TrackSpans::Readings && track.after == track.end;
        if (!empty && !ReadQuantity(track.after, track.end, &delta, &track.longQuantity))
            return damaged();
        const Ticks key = times.KeyAt(track, t, track.after, delta);
        if (!ReadEventAhead<kSpans>(track, t, delta, 0, flawed, times))
            return damaged();
        next.Put(t, key);
        // A track with nothing written is done from the start, when no pass has a status.
        done[t] = !WrittenEventAhead(track.event, track.end);
    }
    while (doneUpTo < n && done[doneUpTo]) ++doneUpTo;
    next.Start();

    // When the last written event came: the time from it to the next one is what the last pass
    // writes, and fits in 32 bits (see ReadEventAhead).
    Ticks lastTime = 0;
    unsigned untilCancelCheck = 1;  // the first look at once

    std::size_t t;
    Ticks time;
    while (next.Next(&t, &time)) {
        if (--untilCancelCheck == 0) {
            untilCancelCheck = kEventsPerCancelCheck;
            if (cancelled && cancelled()) {
                writer.Undo();
                *result = kConvertCancelled;
                *anyFlaw = flawed != 0;
                return true;
            }
        }
        TrackState& track = state[t];
        // The event after this one is placed first; this one's bytes are read meanwhile.
        next.Moved(t, times.NextKey(track, t));
        const int pass = track.pass;
        const unsigned char* p = track.event;
        room(BodyWriter::kEventRoom);
        if (track.kind == EventKind::Channel) {
            // Under running status, the status byte goes in where a pass would insert it.
            const int status = track.status;
            const bool insert = !track.hasStatus & !passes.Holds(pass, status);
            out = WriteDelta(static_cast<std::uint32_t>(time - lastTime), out);
            *out = static_cast<Octet>(status);
            out += insert;
            out = CopyChannelEvent(p, track.length, out);
            passes.Set(pass, status);
        } else if (track.kind == EventKind::Kept) {
            // A meta event's type kept, a meta or SysEx length written anew.
            const int b = p[0];
            out = WriteQuantity(static_cast<std::uint32_t>(time - lastTime), out);
            *out++ = static_cast<Octet>(b);
            if (b == kMetaEvent)
                *out++ = static_cast<Octet>(p[1]);
            if (b == kMetaEvent || b == kSysexStart || b == kSysexEnd)
                out = WriteQuantity(track.dataLength, out);
            room(track.dataLength + BodyWriter::kEventRoom);
            const unsigned char* data = track.data;
            out = Copy(data, track.dataLength, out);
            passes.Set(pass, kNoStatus);
        } else {
            // A cut changes nothing: the pairwise merge takes back what it began of the event.
            if (track.kind == EventKind::Cut)
                continue;
            passes.ClearRange(pass, pass);
            if (track.kind == EventKind::End)
                continue;
        }
        if (track.kind != EventKind::Dropped) {
            // A written event.
            lastTime = time;
            const unsigned char* const ahead = track.after;
            // The end of a span as read is the end of its track, where WrittenEventAhead finds
            // nothing; at the end of a chunk the track is damaged, which the next read meets.
            const bool atEnd = ahead == track.end;
            if ((atEnd ? kSpans == TrackSpans::Readings : *ahead == kMetaEvent) && !done[t] &&
                !WrittenEventAhead(ahead, track.end))
                markDone(t);
        }
        if (!ReadEventAhead<kSpans>(track, t, track.afterTime, time, flawed, times))
            return damaged();
    }
    // End of Track right after the last event written, as every pass ends its body.
    const unsigned char* eot = kEndOfTrackEvent;
    room(sizeof kEndOfTrackEvent);
    writer.Finish(Copy(eot, sizeof kEndOfTrackEvent, out));
    *anyFlaw = flawed != 0;
    return true;
}

// The merge with the statuses kept as fits the number of passes, one for every track but the
// first.
template <TrackSpans kSpans, class Times = FastTimes>
bool MergeBy(std::vector<TrackState>& state, std::vector<unsigned char>& body,
             std::size_t trackBytes, const CancelCheck& cancelled, int* result, bool* anyFlaw,
             Times& times) {
    if (state.size() <= PassStatusBits::kMostPasses)
        return MergeAll<PassStatusBits, kSpans>(state, body, trackBytes, cancelled, result, anyFlaw,
                                                times);
    return MergeAll<PassStatusStack, kSpans>(state, body, trackBytes, cancelled, result, anyFlaw,
                                             times);
}

// The tracks by their chunk lengths, the first's `first` with `firstSize` bytes, the later
// ones found in the `size` bytes at `tracks`; nothing when a later chunk runs past the end.
std::optional<std::vector<TrackState>> TracksByChunkLengths(const unsigned char* first,
                                                            std::size_t firstSize,
                                                            const unsigned char* tracks,
                                                            std::size_t size,
                                                            std::uint32_t tracksLeft) {
    std::vector<TrackState> state(1);
    state[0].after = first;
    state[0].end = first + firstSize;
    MemoryReader src(AsOctets(tracks), AsOctets(tracks + size));
    for (std::uint32_t i = 0; i < tracksLeft; ++i) {
        unsigned char header[kChunkHeaderSize];
        if (!ReadTrackHeader(src, header))
            break;
        const auto* at = reinterpret_cast<const unsigned char*>(src.Next());
        const std::uint32_t length = ChunkLength(header);
        if (static_cast<std::size_t>(tracks + size - at) < length)
            return std::nullopt;
        // Track i + 2 of the file, first read by pass i + 2.
        TrackState track;
        track.after = at;
        track.end = at + length;
        track.pass = static_cast<int>(i) + 2;
        state.push_back(track);
        src.SetNext(AsOctets(at + length));
    }
    return state;
}

// The tracks as the pairwise merge reads them: the first track's body and the bytes after its
// chunk, one after the other. They are read where they lie when they do so (as in a file) and
// no track's reading ends so near their end that the merge would read past it (a channel event
// of one or two bytes there, read as three); otherwise from `copy`, which has kReadPast bytes
// more.
std::vector<TrackState> TracksAsRead(const unsigned char* first, std::size_t firstSize,
                                     const unsigned char* tracks, std::size_t size,
                                     std::uint32_t tracksLeft, std::vector<unsigned char>& copy) {
    auto copied = [&] {
        copy.assign(first, first + firstSize);
        copy.insert(copy.end(), tracks, tracks + size);
        copy.resize(copy.size() + kReadPast);
        return copy.data();
    };
    const unsigned char* bytes = first + firstSize == tracks ? first : copied();
    const std::span<const unsigned char> data(bytes, firstSize + size);
    const std::vector<MergedTrack> read = ReadTracksAsMerged(data, {0, firstSize}, tracksLeft + 1);
    const bool nearTheEnd = std::any_of(read.begin(), read.end(), [&](const MergedTrack& track) {
        return track.read.wholeEnd + kReadPast > data.size() &&
               track.read.how != TrackEnd::EndOfTrack;
    });
    if (nearTheEnd && copy.empty())
        bytes = copied();
    std::vector<TrackState> state(read.size());
    for (std::size_t t = 0; t < read.size(); ++t) {
        state[t].after = bytes + read[t].chunk.body;
        state[t].end = bytes + read[t].read.wholeEnd;
        state[t].pass = std::max(static_cast<int>(t) + 1, kFirstPass);
    }
    return state;
}

// The times of the written events of the tracks read so far, for the one question a pass
// asks at a dropped event: when did the last event before it come? Each track's times (which
// never go back) are added as a sorted run, and runs are merged as a binary counter carries,
// so that a time is moved a logarithmic number of times and a question looks into as many runs.
class WrittenTimes {
  public:
    void Add(std::vector<Ticks> run) {
        if (run.empty())
            return;
        runs_.push_back(std::move(run));
        while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() <= 2 * runs_.back().size()) {
            const std::vector<Ticks>& below = runs_[runs_.size() - 2];
            const std::vector<Ticks>& last = runs_.back();
            std::vector<Ticks> merged(below.size() + last.size());
            std::merge(below.begin(), below.end(), last.begin(), last.end(), merged.begin());
            runs_.pop_back();
            runs_.back() = std::move(merged);
        }
    }
    // The latest time at or before `time`, or 0 when there is none.
    Ticks LastAtOrBefore(Ticks time) const {
        Ticks latest = 0;
        for (const std::vector<Ticks>& run : runs_) {
            auto after = std::upper_bound(run.begin(), run.end(), time);
            if (after != run.begin())
                latest = std::max(latest, *std::prev(after));
        }
        return latest;
    }

  private:
    std::vector<std::vector<Ticks>> runs_;  // each sorted; each more than twice the next
};

// The times of a track's pass as the pairwise merge keeps them, worked out event by event with
// the written events of the tracks before it (the other track of its pass): its plan.
class PlanningTimes : public UnwrappedTimes<WideKeys> {
  public:
    explicit PlanningTimes(const WrittenTimes& before) : before_(before) {}

    template <TrackSpans kSpans>
    bool AfterDropped(TrackState& track, std::size_t /*t*/, const unsigned char* p, Ticks time,
                      Ticks /*written*/) {
        if (!ReadTimeAfter<kSpans>(track, p, time))
            return false;
        // The pass has written last the latest of the track's own written events and those of
        // the tracks before that come no later than the dropped one (they win a tie). Where the
        // track's span ends, no delta follows.
        bool wraps = false;
        if (p != track.end) {
            const Ticks last = std::max(written_, before_.LastAtOrBefore(time));
            wraps = track.afterTime - last >= kWrap;
            if (wraps)
                track.afterTime -= kWrap;
        }
        drops_.push_back({time, wraps});
        return true;
    }
    void Ended(TrackState& track, std::size_t t, Ticks time, bool endOfTrack) {
        if (endOfTrack)
            drops_.push_back({time, false});
        UnwrappedTimes::Ended(track, t, time, endOfTrack);
    }
    // Each event of the track in turn, once its kind is known.
    void Saw(EventKind kind, Ticks time) {
        if (kind == EventKind::Channel || kind == EventKind::Kept) {
            written_ = time;
            PlaceDropsBefore(time);
        } else if (kind == EventKind::End || kind == EventKind::Cut) {
            PlaceDropsBefore(WideKeys::kEnded);
        }
    }
    std::vector<PlannedDrop> Plan() { return std::move(drops_); }

  private:
    // Each dropped event since the last written one goes to the least time of itself and those
    // after it up to `next`, the time of the written event that follows them.
    void PlaceDropsBefore(Ticks next) {
        for (std::size_t i = drops_.size(); i > placed_; --i) {
            next = std::min(next, drops_[i - 1].key);
            drops_[i - 1].key = next;
        }
        placed_ = drops_.size();
    }

    const WrittenTimes& before_;
    Ticks written_ = 0;  // when the track's last written event came
    std::vector<PlannedDrop> drops_;
    std::size_t placed_ = 0;  // the dropped events whose keys are known
};

// Reads track `t` alone, event by event as its pass does, with the times of `times`, telling
// `saw(kind, time)` of each in turn. False where `times` takes no time.
template <class Times, class Saw>
bool WalkTrack(TrackState track, std::size_t t, Times& times, Saw saw) {
    unsigned flawed = 0;
    std::uint32_t delta = 0;
    if (track.after != track.end)
        ReadQuantity(track.after, track.end, &delta, &track.longQuantity);  // whole events
    Ticks time = delta;
    Ticks previous = 0;
    for (;;) {
        if (!ReadEventAhead<TrackSpans::Readings>(track, t, time, previous, flawed, times))
            return false;
        saw(track.kind, time);
        if (track.kind == EventKind::End || track.kind == EventKind::Cut)
            return true;
        previous = time;
        time = track.afterTime;
    }
}

// The plans of the tracks (spans as read) whose passes may wrap: those with dropped events that
// span 2^32 ticks or more from the track's last written event. Each is worked out with the
// written events of the tracks before it, each of those with its own plan; the first track has
// no dropped events (see MergeLateTimes).
std::vector<std::vector<PlannedDrop>> PlanWraps(const std::vector<TrackState>& state) {
    const std::size_t n = state.size();
    std::vector<bool> mayWrap(n, false);
    std::size_t lastToPlan = 0;
    for (std::size_t t = 1; t < n; ++t) {
        UnwrappedTimes<WideKeys> unwrapped;
        mayWrap[t] = !WalkTrack(state[t], t, unwrapped, [](EventKind, Ticks) {});
        if (mayWrap[t])
            lastToPlan = t;
    }
    std::vector<std::vector<PlannedDrop>> plans(n);
    WrittenTimes before;
    for (std::size_t t = 0; t < lastToPlan; ++t) {
        std::vector<Ticks> written;
        auto saw = [&](EventKind kind, Ticks time) {
            if (kind == EventKind::Channel || kind == EventKind::Kept)
                written.push_back(time);
        };
        if (mayWrap[t]) {
            PlanningTimes planning(before);
            WalkTrack(state[t], t, planning, [&](EventKind kind, Ticks time) {
                saw(kind, time);
                planning.Saw(kind, time);
            });
            plans[t] = planning.Plan();
        } else {
            UnwrappedTimes<WideKeys> unwrapped;
            WalkTrack(state[t], t, unwrapped, saw);
        }
        before.Add(std::move(written));
    }
    if (lastToPlan > 0) {
        PlanningTimes planning(before);
        WalkTrack(state[lastToPlan], lastToPlan, planning,
                  [&](EventKind kind, Ticks time) { planning.Saw(kind, time); });
        plans[lastToPlan] = planning.Plan();
    }
    return plans;
}

// The merge for the latest times, where a pass may wrap (see PlannedTimes), in the cost of a few
// one-pass merges. Pass 2, whose two tracks both may hold dropped events, is the pairwise
// merge's own; the rest is the merge of a file whose first track is that pass's body (which
// holds no dropped event), and whose later tracks are the file's third and on: the same passes,
// one less each. Their wraps are planned first, then merged in one pass. Tracks are taken where
// the pairwise merge finds them, damaged or not.
int MergeLateTimes(const unsigned char* first, std::size_t firstSize, const unsigned char* tracks,
                   std::size_t size, std::uint32_t tracksLeft, std::vector<unsigned char>& body,
                   const CancelCheck& cancelled) {
    std::vector<unsigned char> two(first, first + firstSize);
    if (MergeTracksPairwise(tracks, size, 1, two, cancelled) != kConverted)
        return kConvertCancelled;
    std::vector<unsigned char> copy;
    std::vector<TrackState> state = TracksAsRead(first, firstSize, tracks, size, tracksLeft, copy);
    if (state.size() <= 2) {
        body.insert(body.end(), two.begin(), two.end());
        return kConverted;
    }
    const std::size_t twoSize = two.size();
    two.resize(twoSize + kReadPast);
    state.erase(state.begin());
    state[0] = TrackState();
    state[0].after = two.data();
    state[0].end = two.data() + twoSize;
    for (std::size_t t = 1; t < state.size(); ++t) state[t].pass = static_cast<int>(t) + 1;
    const std::vector<std::vector<PlannedDrop>> plans = PlanWraps(state);
    int result = kConverted;
    bool flawed = false;
    PlannedTimes times(plans);
    MergeBy<TrackSpans::Readings>(state, body, twoSize + size, cancelled, &result, &flawed, times);
    return result;
}

}  // namespace

int MergeTracksInOnePass(const unsigned char* first, std::size_t firstSize,
                         const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                         std::vector<unsigned char>& body, const CancelCheck& cancelled,
                         bool* whole) {
    int result = kConverted;
    if (whole)
        *whole = false;
    const std::size_t bytes = firstSize + size;
    FastTimes times;
    // The tracks found by their chunk lengths: where every later track ends its chunk with its
    // End of Track (which the merge checks), that is where the pairwise merge finds them too.
    if (std::optional<std::vector<TrackState>> state =
            TracksByChunkLengths(first, firstSize, tracks, size, tracksLeft)) {
        if (state->size() == 1) {
            body.insert(body.end(), first, first + firstSize);
            if (whole)
                *whole = tracksLeft == 0;
            return kConverted;
        }
        bool flawed = false;
        if (MergeBy<TrackSpans::ChunkLengths>(*state, body, bytes, cancelled, &result, &flawed,
                                              times)) {
            if (whole)
                *whole = state->size() - 1 == tracksLeft && !flawed;
            return result;
        }
    }
    if (!times.late) {
        // Damage, or a length that is not where a track's End of Track is: the tracks where the
        // pairwise merge finds them, each up to where it stops reading.
        std::vector<unsigned char> copy;
        std::vector<TrackState> state =
            TracksAsRead(first, firstSize, tracks, size, tracksLeft, copy);
        if (state.size() == 1) {
            body.insert(body.end(), first, first + firstSize);
            return kConverted;
        }
        bool flawed = false;
        if (MergeBy<TrackSpans::Readings>(state, body, bytes, cancelled, &result, &flawed, times))
            return result;
    }
    // A pass may wrap, or a time passes 48 bits.
    return MergeLateTimes(first, firstSize, tracks, size, tracksLeft, body, cancelled);
}

}  // namespace midi
