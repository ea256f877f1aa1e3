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
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>

#include "midi/event_flaws.h"
#include "midi/memory_stream.h"
#include "midi/merge_reading.h"
#include "midi/track_merge.h"

namespace {

// Times in ticks from the start of the song. A pass of the pairwise merge keeps only the time
// from the last event it wrote to the next one of each track, in 32 bits, which is exact as
// long as that fits; the times themselves may go far beyond. The one pass keys an event by its
// time and track in 64 bits (TrackTree), 48 of them for the time: the latest one an event may
// have, with one more left for a track that has ended (kEnded).
using Ticks = std::uint64_t;
constexpr Ticks kLastTime = (Ticks{1} << 48) - 2;
constexpr Ticks kEnded = kLastTime + 1;
// The longest time a pass keeps from one event to the next.
constexpr Ticks kLongestDelta = 0xFFFFFFFFu;
constexpr int kNoStatus = 0;
// A track's running status: its byte, and above it the mark of a system event after it.
constexpr int kStatusBits = 0xFF;
constexpr int kStatusEnded = 0x100;
constexpr int kFirstPass = 2;
// How many events go between two looks at the cancel check.
constexpr unsigned kEventsPerCancelCheck = 1u << 16;

bool IsSystemEvent(int b) {
    return b == kSysexStart || b == kSysexEnd || b == kSongPosition || b == kSongSelect ||
           b == kMetaEvent;
}

bool IsDroppedMeta(int type) {
    return (type >= kMetaFirstText && type <= kMetaLastText) || type == kMetaChannelPrefix;
}

// A variable-length quantity as the merge reads it; false when the end came first.
inline bool ReadQuantity(const unsigned char*& p, const unsigned char* end, std::uint32_t* value) {
    std::uint32_t v = 0;
    for (;;) {
        if (p == end)
            return false;
        unsigned c = *p++;
        v = (v << 7) + (c & 0x7F);
        if ((c & 0x80) == 0) {
            *value = v;
            return true;
        }
    }
}

// A delta time. Nearly all are one or two bytes, in no order the processor could foresee, so
// those two lengths are told apart by arithmetic rather than by a branch; longer ones, and a
// delta at the very end of a track, go the general way.
inline bool ReadDelta(const unsigned char*& p, const unsigned char* end, std::uint32_t* value) {
    if (end - p >= 2) {
        const unsigned c0 = p[0];
        const unsigned c1 = p[1];
        // One byte (c0 below 0x80), or two (c0 continues, c1 ends).
        if ((c0 & c1 & 0x80) == 0) {
            // With one byte, c0 is the value; with two, its low seven bits shifted up, then
            // c1. The shift and the mask do what a choice between the two would.
            const unsigned two = c0 >> 7;
            *value = ((c0 & 0x7F) << (7 * two)) | (c1 & (0u - two));
            p += 1 + two;
            return true;
        }
    }
    return ReadQuantity(p, end, value);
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
    // there. The bytes are in a copy of the file that has kReadPast more after its end.
    Readings,
};

// The top bits of a channel event's bytes after its first, read as the two bytes p[1] and
// p[2] (low, high), by the event's length.
constexpr unsigned kDataBitsAfterFirst[4] = {0, 0, 0x0080, 0x8080};

// The most bytes the merge reads past the end of an event at the end of the data: a channel
// event of one byte is read as three.
constexpr std::size_t kReadPast = 2;

struct TrackState {
    const unsigned char* event = nullptr;  // the next event's first byte
    const unsigned char* after = nullptr;  // the first byte of the event after it (its delta read)
    const unsigned char* end = nullptr;    // the end of its chunk
    Ticks afterTime = 0;     // when the event after it comes; kEnded after the End of Track
    Ticks writtenTime = 0;   // before a dropped event: when its track's last written one came
    int status = kNoStatus;  // the track's running status (kStatusEnded marked), that of
                             // its next event on
    int pass = kFirstPass;   // the first pass that reads it
    EventKind kind = EventKind::Channel;
    unsigned char length = 0;             // a channel event's bytes in the source
    unsigned char hasStatus = 0;          // does a channel event carry its status byte?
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
        if (!ReadQuantity(p, end, &length) || static_cast<std::size_t>(end - p) < length)
            return true;
        p += length;
        std::uint32_t delta;
        if (p == end)
            return false;
        if (!ReadQuantity(p, end, &delta))
            return true;
    }
}

// Reads the time of the event after one that came at `time`, which ends before `p`: false
// when the delta time there is cut short or makes the time pass kLastTime. With spans as read,
// the end of the span there is a cut that comes at once.
template <TrackSpans kSpans>
inline __attribute__((always_inline)) bool ReadTimeAfter(TrackState& track, const unsigned char* p,
                                                         Ticks time) {
    if (kSpans == TrackSpans::Readings && p == track.end) {
        track.after = p;
        track.afterTime = time;
        return true;
    }
    std::uint32_t delta;
    if (!ReadDelta(p, track.end, &delta) || time + delta > kLastTime)
        return false;
    track.after = p;
    track.afterTime = time + delta;
    return true;
}

// Makes the event at `track.after`, which comes at `time`, the track's next one: what it is,
// and when the one after it comes. False where the track is damaged there: the event or the
// delta after it cut short, a data byte with no status in force, bytes after a later track's
// End of Track; and for a time the merge cannot take: past kLastTime, or more than
// kLongestDelta after the track's last written event with only dropped ones between. `flawed`
// becomes true where the event has a flaw (event_flaws.h), or it is the End of Track of the
// first track and bytes follow it.
//
// With the spans of TrackSpans::Readings every event is whole, and the span's end is where the
// track ends: the event there is a cut, and an event right before it has a cut after it, at its
// own time. Only a time the merge cannot take is false.
//
// `previousTime` is when the track's event before this one came (0 for its first).
template <TrackSpans kSpans>
inline __attribute__((always_inline)) bool ReadEventAhead(TrackState& track, std::size_t t,
                                                          Ticks time, Ticks previousTime,
                                                          unsigned& flawed) {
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
            track.afterTime = kEnded;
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
            if (!ReadQuantity(p, end, &length))
                return false;
        } else if (b == kSysexStart || b == kSysexEnd) {
            track.kind = EventKind::Kept;
            ++p;
            if (!ReadQuantity(p, end, &length))
                return false;
        } else {
            track.kind = EventKind::Kept;
            ++p;
            length = b == kSongPosition ? 2 : 1;
        }
        if (static_cast<std::size_t>(end - p) < length)
            return false;
        track.data = p;
        track.dataLength = length;
        p += length;
        if (track.kind == EventKind::End) {
            // A later track must end where its chunk does, for the next one to be where the
            // chunk lengths put it; what follows the first track's is left out.
            track.afterTime = kEnded;
            flawed |= static_cast<unsigned>(p != end);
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
            // 32 bits: a sum that does not fit would wrap there.
            const Ticks written = previous == EventKind::Dropped ? track.writtenTime : previousTime;
            track.writtenTime = written;
            return ReadTimeAfter<kSpans>(track, p, time) &&
                   track.afterTime - written <= kLongestDelta;
        }
    }
    return ReadTimeAfter<kSpans>(track, p, time);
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
// (`Next`) and is told when that track's next event comes (`Moved`; kEnded once it has
// ended). A new key climbs its path by plain minimums, with no branch to mispredict, so the
// cost of an event is the same whatever the keys.
class TrackTree {
  public:
    explicit TrackTree(std::size_t tracks) {
        while (leaves_ < tracks) leaves_ *= 2;
        tree_.assign(2 * leaves_, kNone);
    }
    void Put(std::size_t track, Ticks time) { tree_[leaves_ + track] = Key(time, track); }
    // After the Puts.
    void Start() {
        for (std::size_t node = leaves_ - 1; node >= 1; --node)
            tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
        smallest_ = tree_[1];
    }
    // False when every track has ended: an ended track's key is above every other's.
    bool Next(std::size_t* track, Ticks* time) const {
        *track = static_cast<std::size_t>(smallest_ & 0xFFFF);
        *time = smallest_ >> 16;
        return *time != kEnded;
    }
    void Moved(std::size_t track, Ticks time) { Replace(track, Key(time, track)); }

  private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    static std::uint64_t Key(Ticks time, std::size_t track) { return (time << 16) | track; }
    // The minimum climbs in a register, so no step waits for the store of the one before,
    // and the root's stays there for the next choice.
    void Replace(std::size_t track, std::uint64_t key) {
        std::uint64_t* tree = tree_.data();
        std::size_t node = leaves_ + track;
        tree[node] = key;
        for (; node > 1; node /= 2) {
            key = std::min(key, tree[node ^ 1]);
            tree[node / 2] = key;
        }
        smallest_ = key;
    }

    std::size_t leaves_ = 1;
    std::vector<std::uint64_t> tree_;
    std::uint64_t smallest_ = kNone;  // the root's key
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

// The merge proper, for either way of keeping the passes' statuses and of finding the tracks.
// `*anyFlaw` says on true whether an event read has a flaw, or the first track goes on after
// its End of Track.
template <class PassStatus, TrackSpans kSpans>
bool MergeAll(std::vector<TrackState>& state, std::vector<unsigned char>& body,
              std::size_t trackBytes, const CancelCheck& cancelled, int* result, bool* anyFlaw) {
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
    TrackTree next(n);
    unsigned flawed = 0;
    for (std::size_t t = 0; t < n; ++t) {
        TrackState& track = state[t];
        std::uint32_t delta = 0;
        // A span as read may hold no event at all: it is cut at once.
        const bool empty = kSpans == TrackSpans::Readings && track.after == track.end;
        if ((!empty && !ReadQuantity(track.after, track.end, &delta)) ||
            !ReadEventAhead<kSpans>(track, t, delta, 0, flawed))
            return damaged();
        next.Put(t, delta);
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
        next.Moved(t, track.afterTime);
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
        if (!ReadEventAhead<kSpans>(track, t, track.afterTime, time, flawed))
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
template <TrackSpans kSpans>
bool MergeBy(std::vector<TrackState>& state, std::vector<unsigned char>& body,
             std::size_t trackBytes, const CancelCheck& cancelled, int* result, bool* anyFlaw) {
    if (state.size() <= PassStatusBits::kMostPasses)
        return MergeAll<PassStatusBits, kSpans>(state, body, trackBytes, cancelled, result,
                                                anyFlaw);
    return MergeAll<PassStatusStack, kSpans>(state, body, trackBytes, cancelled, result, anyFlaw);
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

// The tracks as the pairwise merge reads them, in `copy`: the first track's body and the bytes
// after its chunk, one after the other, and kReadPast bytes more.
std::vector<TrackState> TracksAsRead(const unsigned char* first, std::size_t firstSize,
                                     const unsigned char* tracks, std::size_t size,
                                     std::uint32_t tracksLeft, std::vector<unsigned char>& copy) {
    copy.assign(first, first + firstSize);
    copy.insert(copy.end(), tracks, tracks + size);
    copy.resize(copy.size() + kReadPast);
    const std::span<const unsigned char> data(copy.data(), firstSize + size);
    const std::vector<MergedTrack> read = ReadTracksAsMerged(data, {0, firstSize}, tracksLeft + 1);
    std::vector<TrackState> state(read.size());
    for (std::size_t t = 0; t < read.size(); ++t) {
        state[t].after = copy.data() + read[t].chunk.body;
        state[t].end = copy.data() + read[t].read.wholeEnd;
        state[t].pass = std::max(static_cast<int>(t) + 1, kFirstPass);
    }
    return state;
}

}  // namespace

bool MergeTracksInOnePass(const unsigned char* first, std::size_t firstSize,
                          const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                          std::vector<unsigned char>& body, const CancelCheck& cancelled,
                          int* result, bool* whole) {
    *result = kConverted;
    if (whole)
        *whole = false;
    const std::size_t bytes = firstSize + size;
    // The tracks found by their chunk lengths: where every later track ends its chunk with its
    // End of Track (which the merge checks), that is where the pairwise merge finds them too.
    if (std::optional<std::vector<TrackState>> state =
            TracksByChunkLengths(first, firstSize, tracks, size, tracksLeft)) {
        if (state->size() == 1) {
            body.insert(body.end(), first, first + firstSize);
            if (whole)
                *whole = tracksLeft == 0;
            return true;
        }
        bool flawed = false;
        if (MergeBy<TrackSpans::ChunkLengths>(*state, body, bytes, cancelled, result, &flawed)) {
            if (whole)
                *whole = state->size() - 1 == tracksLeft && !flawed;
            return true;
        }
    }
    // Damage, or a length that is not where a track's End of Track is: the tracks where the
    // pairwise merge finds them, each up to where it stops reading.
    std::vector<unsigned char> copy;
    std::vector<TrackState> state = TracksAsRead(first, firstSize, tracks, size, tracksLeft, copy);
    if (state.size() == 1) {
        body.insert(body.end(), first, first + firstSize);
        return true;
    }
    bool flawed = false;
    return MergeBy<TrackSpans::Readings>(state, body, bytes, cancelled, result, &flawed);
}
