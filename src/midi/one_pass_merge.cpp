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
// holds its status, and no single pass from max(j, 2) up is without one.
#include <algorithm>
#include <cstring>
#include <map>

#include "midi/memory_stream.h"
#include "midi/track_merge.h"

namespace {

constexpr std::uint64_t kLastTime = 0xFFFFFFFFu;  // pending deltas are 32 bits in a pass
constexpr int kNoStatus = 0;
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

// The same on bytes that a scan has found whole.
inline std::uint32_t ReadWholeQuantity(const unsigned char*& p) {
    std::uint32_t v = 0;
    for (;;) {
        unsigned c = *p++;
        v = (v << 7) + (c & 0x7F);
        if ((c & 0x80) == 0)
            return v;
    }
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

inline Octet* Copy(const unsigned char*& from, std::size_t count, Octet* out) {
    std::memcpy(out, from, count);
    from += count;
    return out + count;
}

struct TrackState {
    const unsigned char* next;         // its next event, after the delta read
    const unsigned char* lastWritten;  // its last event that is written, or nullptr
    int status = kNoStatus;            // its running status
    // The passes that read the end of the tracks merged before them right after this track's
    // last written event (none when passEndLow is 0).
    int passEndLow = 0;
    int passEndHigh = 0;
};

// What a scan of one track learns, with every event checked whole.
struct TrackScan {
    const unsigned char* firstEvent;
    std::uint32_t firstDelta;
    const unsigned char* lastWritten;
    std::uint64_t lastWrittenTime;
    const unsigned char* after;  // the byte after its End of Track
};

// Walks a track of [p, end) as the pairwise merge reads it; false when the track is not whole
// (cut inside a delta or an event, no End of Track, a data byte with no status in force) or
// its times pass 32 bits.
bool ScanTrack(const unsigned char* p, const unsigned char* end, TrackScan* scan) {
    std::uint32_t delta;
    if (!ReadQuantity(p, end, &delta))
        return false;
    scan->firstEvent = p;
    scan->firstDelta = delta;
    scan->lastWritten = nullptr;
    std::uint64_t time = delta;
    int status = kNoStatus;
    for (;;) {
        if (time > kLastTime || p == end)
            return false;
        const unsigned char* event = p;
        int b = *p++;
        bool written = true;
        std::uint32_t length = 0;
        if (b == kSysexStart || b == kSysexEnd) {
            if (!ReadQuantity(p, end, &length))
                return false;
        } else if (b == kSongPosition || b == kSongSelect) {
            length = b == kSongPosition ? 2 : 1;
        } else if (b == kMetaEvent) {
            if (p == end)
                return false;
            int type = *p++;
            if (!ReadQuantity(p, end, &length))
                return false;
            if (static_cast<std::size_t>(end - p) < length)
                return false;
            p += length;
            if (type == kMetaEndOfTrack) {
                scan->after = p;
                return true;
            }
            written = !IsDroppedMeta(type);
            length = 0;
        } else if (b & kStatusBit) {
            status = b;
            length = static_cast<std::uint32_t>(DataBytesFor(b));
        } else {
            if (status == kNoStatus)
                return false;
            length = static_cast<std::uint32_t>(DataBytesFor(status) - 1);
        }
        if (static_cast<std::size_t>(end - p) < length)
            return false;
        p += length;
        if (written) {
            scan->lastWritten = event;
            scan->lastWrittenTime = time;
        }
        if (!ReadQuantity(p, end, &delta))
            return false;
        time += delta;
    }
}

// The status in force in every pass 2..N: a stack of segments and a set of single passes with
// none in force (see the top of the file).
class PassStatus {
  public:
    PassStatus() { m_segments.push_back({kFirstPass, kNoStatus}); }

    // True when every pass from `pass` up has `status` in force.
    bool Holds(int pass, int status) const {
        const Segment& top = m_segments.back();
        return top.value == status && top.start <= pass && m_noneTop < pass;
    }
    // Passes `pass`..N get `status` in force (kNoStatus for none).
    inline __attribute__((always_inline)) void Set(int pass, int status) {
        // Often the status in force already (a track going on under its own status).
        if (m_segments.back().value == status && m_segments.back().start <= pass) {
            if (m_noneTop >= pass)
                ClearNoneFrom(pass);
            return;
        }
        SetAnew(pass, status);
    }
    // Passes low..high have no status in force until an event sets one.
    void ClearRange(int low, int high) {
        auto after = m_none.upper_bound(low);
        if (after != m_none.begin()) {
            auto before = std::prev(after);
            if (before->second + 1 >= low) {
                low = before->first;
                high = std::max(high, before->second);
                after = m_none.erase(before);
            }
        }
        while (after != m_none.end() && after->first <= high + 1) {
            high = std::max(high, after->second);
            after = m_none.erase(after);
        }
        m_none.emplace(low, high);
        m_noneTop = std::max(m_noneTop, high);
    }

  private:
    struct Segment {
        int start;
        int value;
    };

    __attribute__((noinline)) void SetAnew(int pass, int status) {
        while (m_segments.size() > 1 && m_segments.back().start >= pass) m_segments.pop_back();
        Segment& top = m_segments.back();
        if (top.start >= pass) {
            top.value = status;
        } else if (top.value != status) {
            m_segments.push_back({pass, status});
        }
        if (m_noneTop >= pass)
            ClearNoneFrom(pass);
    }
    void ClearNoneFrom(int pass) {
        while (!m_none.empty()) {
            auto last = std::prev(m_none.end());
            if (last->first >= pass) {
                m_none.erase(last);
            } else {
                last->second = std::min(last->second, pass - 1);
                break;
            }
        }
        m_noneTop = m_none.empty() ? 0 : std::prev(m_none.end())->second;
    }

    std::vector<Segment> m_segments;  // starts ascending; neighbours differ
    std::map<int, int> m_none;        // disjoint runs of passes, first -> last
    int m_noneTop = 0;                // the last pass of the last run, 0 when none
};

// The tracks' next events, keyed by (time, track): a tournament tree whose root holds the
// smallest key. A track's new key climbs its path by plain minimums, with no branch to
// mispredict, so the cost of an event is the same whatever the keys.
inline std::uint64_t Key(std::uint64_t time, std::size_t track) {
    return (time << 16) | track;
}

class NextEvents {
  public:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    explicit NextEvents(std::size_t tracks) {
        while (m_leaves < tracks) m_leaves *= 2;
        m_tree.assign(2 * m_leaves, kNone);
    }
    void Put(std::size_t track, std::uint64_t key) { m_tree[m_leaves + track] = key; }
    // After the Puts: every node the minimum of its two.
    void Build() {
        for (std::size_t node = m_leaves - 1; node >= 1; --node)
            m_tree[node] = std::min(m_tree[2 * node], m_tree[2 * node + 1]);
    }
    std::uint64_t Smallest() const { return m_tree[1]; }
    // Gives a track its next key (kNone when it has ended).
    void Replace(std::size_t track, std::uint64_t key) {
        std::uint64_t* tree = m_tree.data();
        std::size_t node = m_leaves + track;
        tree[node] = key;
        for (; node > 1; node /= 2) tree[node / 2] = std::min(tree[node], tree[node ^ 1]);
    }

  private:
    std::size_t m_leaves = 1;
    std::vector<std::uint64_t> m_tree;
};

}  // namespace

bool MergeTracksInOnePass(const unsigned char* first, std::size_t firstSize,
                          const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                          std::vector<unsigned char>& body, const CancelCheck& cancelled,
                          int* result) {
    // Every track first: where it is, that it is whole, and its last written event.
    std::vector<TrackScan> scans(1);
    if (!ScanTrack(first, first + firstSize, &scans[0]))
        return false;
    MemoryReader src(AsOctets(tracks), AsOctets(tracks + size));
    for (std::uint32_t i = 0; i < tracksLeft; ++i) {
        unsigned char header[kChunkHeaderSize];
        if (!ReadTrackHeader(src, header))
            break;
        TrackScan scan;
        const auto* at = reinterpret_cast<const unsigned char*>(src.Next());
        if (!ScanTrack(at, tracks + size, &scan))
            return false;
        scans.push_back(scan);
        src.SetNext(AsOctets(scan.after));
    }
    *result = kConverted;
    if (scans.size() == 1) {
        body.assign(first, first + firstSize);
        return true;
    }

    // Track t (from 0) is track t + 1 of the file; its events are in passes max(t + 1, 2)..N.
    const std::size_t n = scans.size();
    std::vector<TrackState> state(n);
    NextEvents next(n);
    for (std::size_t t = 0; t < n; ++t) {
        state[t].next = scans[t].firstEvent;
        state[t].lastWritten = scans[t].lastWritten;
        next.Put(t, Key(scans[t].firstDelta, t));
    }
    // Pass k (from 3) reads the end of the merged tracks 1..k-1 right after the last written of
    // their events: that of the track whose last written event is latest in the merged order.
    std::size_t latest = n;
    for (std::size_t k = kFirstPass; k <= n; ++k) {
        std::size_t t = k - 2;  // the track that joins tracks 1..k-2 to make 1..k-1
        if (scans[t].lastWritten &&
            (latest == n || scans[t].lastWrittenTime >= scans[latest].lastWrittenTime)) {
            latest = t;
        }
        // Pass 2 reads track 1 itself, whose own End of Track ends it.
        if (latest == n || k == kFirstPass)
            continue;
        if (state[latest].passEndLow == 0)
            state[latest].passEndLow = static_cast<int>(k);
        state[latest].passEndHigh = static_cast<int>(k);
    }
    next.Build();

    // The merged body is never longer than the tracks, plus a status byte for every event
    // that may get one (an event takes at least two bytes) and the closing End of Track.
    std::size_t bound = firstSize + size + (firstSize + size) / 2 + sizeof kEndOfTrackEvent;
    body.resize(bound);
    Octet* out = reinterpret_cast<Octet*>(body.data());
    PassStatus passes;
    std::uint64_t lastTime = 0;
    unsigned untilCancelCheck = 1;  // the first look at once

    for (std::uint64_t key; (key = next.Smallest()) != NextEvents::kNone;) {
        if (--untilCancelCheck == 0) {
            untilCancelCheck = kEventsPerCancelCheck;
            if (cancelled && cancelled()) {
                body.clear();
                *result = kConvertCancelled;
                return true;
            }
        }
        const std::size_t t = static_cast<std::size_t>(key & 0xFFFF);
        const std::uint64_t time = key >> 16;
        TrackState& track = state[t];
        const int pass = t == 0 ? kFirstPass : static_cast<int>(t) + 1;
        const unsigned char* p = track.next;
        const unsigned char* event = p;
        const int b = *p++;
        bool written = true;
        if (!(b & kStatusBit)) {
            // A data byte under running status: its status byte where a pass would insert it.
            const int status = track.status;
            out = WriteQuantity(static_cast<std::uint32_t>(time - lastTime), out);
            if (!passes.Holds(pass, status))
                *out++ = static_cast<Octet>(status);
            *out++ = static_cast<Octet>(b);
            out = Copy(p, static_cast<std::size_t>(DataBytesFor(status) - 1), out);
            passes.Set(pass, status);
        } else if (!IsSystemEvent(b)) {
            out = WriteQuantity(static_cast<std::uint32_t>(time - lastTime), out);
            *out++ = static_cast<Octet>(b);
            out = Copy(p, static_cast<std::size_t>(DataBytesFor(b)), out);
            track.status = b;
            passes.Set(pass, b);
        } else if (b == kMetaEvent && (p[0] == kMetaEndOfTrack || IsDroppedMeta(p[0]))) {
            const bool end = p[0] == kMetaEndOfTrack;
            ++p;
            std::uint32_t length = ReadWholeQuantity(p);
            p += length;
            passes.ClearRange(pass, pass);
            if (end) {
                next.Replace(t, NextEvents::kNone);
                continue;
            }
            written = false;
        } else {
            // SysEx, song position or select, a kept meta event: the length written anew.
            out = WriteQuantity(static_cast<std::uint32_t>(time - lastTime), out);
            *out++ = static_cast<Octet>(b);
            std::uint32_t length;
            if (b == kMetaEvent) {
                *out++ = static_cast<Octet>(*p++);
                length = ReadWholeQuantity(p);
                out = WriteQuantity(length, out);
            } else if (b == kSysexStart || b == kSysexEnd) {
                length = ReadWholeQuantity(p);
                out = WriteQuantity(length, out);
            } else {
                length = b == kSongPosition ? 2 : 1;
            }
            out = Copy(p, length, out);
            passes.Set(pass, kNoStatus);
        }
        if (written) {
            lastTime = time;
            if (event == track.lastWritten && track.passEndLow != 0)
                passes.ClearRange(track.passEndLow, track.passEndHigh);
        }
        std::uint32_t delta = ReadWholeQuantity(p);
        track.next = p;
        next.Replace(t, Key(time + delta, t));
    }
    // End of Track right after the last event written, as every pass ends its body.
    const unsigned char* end = kEndOfTrackEvent;
    out = Copy(end, sizeof kEndOfTrackEvent, out);
    body.resize(static_cast<std::size_t>(out - reinterpret_cast<Octet*>(body.data())));
    return true;
}
