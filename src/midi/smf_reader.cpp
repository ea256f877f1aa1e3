/*
 * Parses a MIDI file held in memory into chunks and events, recording what goes wrong as text in
 * the result. ReadSmf checks the header, then walks the chunks and hands each MTrk body to
 * ReadEvents, which drives an EventScanner over it; ReadTrackEvents enters the same path for a
 * lone range of bytes. A problem inside a track stays with that track and the walk goes on to the
 * next chunk, while a problem of the header or of a chunk header ends the reading. FirstProblem
 * and FirstFlaw later turn those records into one message.
 */
#include "midi/smf_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "midi/event_scanner.h"
#include "midi/smf_format.h"
#include "platform/byte_cursor.h"

namespace midi {

namespace {

// Appends the next `count` bytes to out; false when fewer are left.
bool Take(platform::ByteCursor& c, std::uint64_t count, std::vector<unsigned char>& out) {
    std::optional<std::span<const unsigned char>> taken = c.Bytes(count);
    // All or nothing: when the data is short, `out` stays as it was.
    if (taken)
        out.insert(out.end(), taken->begin(), taken->end());
    return taken.has_value();
}

// The most bytes a variable-length quantity may have.
std::size_t MaxVarLenBytes(VarLenLimit limit) {
    return limit == VarLenLimit::Standard ? platform::kMaxVarLenBytes : kAnyQuantityLength;
}

// Splits the value into groups of seven bits, lowest first, then writes them highest first with
// bit 7 set on all but the last. 200 gives the groups 0x48 and 0x01 and is written 0x81 0x48. Five
// groups hold any 32-bit value, and the do-while makes 0 come out as one zero byte.
void AppendVarLen(std::uint32_t value, std::vector<unsigned char>& out) {
    unsigned char groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value);
    for (int i = n - 1; i > 0; --i) out.push_back(groups[i] | 0x80);
    out.push_back(groups[0]);
}

// The event as written, without its delta; a count in its shortest form.
std::vector<unsigned char> EventBytes(const ScannedEvent& e) {
    std::vector<unsigned char> data;
    switch (e.kind) {
        case EventKind::Channel:
            // Under running status the result starts with a data byte; SmfEvent::Message puts the
            // status back.
            if (!e.runningStatus)
                data.push_back(static_cast<unsigned char>(e.status));
            break;
        case EventKind::SystemCommon:
            data.push_back(static_cast<unsigned char>(e.status));
            break;
        case EventKind::Meta:
            data.push_back(kMetaEvent);
            data.push_back(static_cast<unsigned char>(e.metaType));
            // The count is rebuilt from the payload, so one padded in the file as 0x80 0x05
            // becomes 0x05, and `data` can be shorter than the event's span in the file.
            AppendVarLen(static_cast<std::uint32_t>(e.data.size()), data);
            break;
        case EventKind::Sysex:
            data.push_back(static_cast<unsigned char>(e.status));
            AppendVarLen(static_cast<std::uint32_t>(e.data.size()), data);
            break;
    }
    data.insert(data.end(), e.data.begin(), e.data.end());
    return data;
}

// What stopped the reading of the event at `offset`.
std::string Problem(ScanStop stop, std::size_t offset) {
    const std::string at = std::to_string(offset);
    switch (stop) {
        case ScanStop::None:
            break;
        case ScanStop::CutInDelta:
            return "ends inside the delta time at offset " + at;
        case ScanStop::LongDelta:
            return "a delta time longer than 4 bytes at offset " + at;
        case ScanStop::NoEvent:
            return "ends before the event at offset " + at;
        case ScanStop::CutInEvent:
            return "ends inside the event at offset " + at;
        case ScanStop::LongLength:
            return "a length longer than 4 bytes in the event at offset " + at;
        case ScanStop::NoStatus:
            return "a data byte with no status in force at offset " + at;
    }
    return {};
}

// Reads the events of bytes[begin, end) into `track`, each of them kept when `keep` says so.
void ReadEvents(std::span<const unsigned char> bytes, std::size_t begin, std::size_t end,
                int& runningStatus, VarLenLimit limit, SmfEvents keep, SmfTrack& track) {
    platform::ByteCursor c(bytes.subspan(begin, end - begin));
    EventScanner scanner(c, MaxVarLenBytes(limit), runningStatus);
    EventFlawFinder flaws;
    std::uint64_t time = 0;
    ScannedEvent scanned;
    // Stands when the loop runs out of bytes without meeting an End of Track, an empty body
    // included.
    std::string problem = "no End of Track";
    while (!c.AtEnd()) {
        if (ScanStop stop = scanner.Next(scanned); stop != ScanStop::None) {
            // The scanner counts from the start of the body; adding `begin` gives an offset in the
            // whole file.
            problem = Problem(stop, begin + scanned.offset);
            break;
        }
        time += scanned.delta;
        const bool isEnd = scanned.IsMeta(kMetaEndOfTrack);
        if (keep == SmfEvents::Kept) {
            SmfEvent e;
            e.offset = begin + scanned.offset;
            e.end = begin + scanned.end;
            e.delta = scanned.delta;
            e.time = time;
            e.data = EventBytes(scanned);
            e.status = scanned.status;
            e.runningStatus = scanned.runningStatus;
            e.flaw = flaws.Event(scanned);
            track.events.push_back(std::move(e));
        }
        // Tested after the event is stored, so a kept track includes its End of Track event. Bytes
        // behind it are not read as events, only counted in the problem.
        if (isEnd) {
            track.endOfTrack = true;
            problem = c.AtEnd() ? "" : std::to_string(c.Remaining()) + " bytes after End of Track";
            break;
        }
    }
    // Handed back even after a stop, so the caller can go on with the next piece of the same
    // track.
    runningStatus = scanner.RunningStatus();
    track.problem = std::move(problem);
}

}  // namespace

std::vector<unsigned char> SmfEvent::Message() const {
    std::vector<unsigned char> m;
    m.reserve(data.size() + 1);
    if (runningStatus)
        m.push_back(static_cast<unsigned char>(status));
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

bool SmfFile::Whole() const {
    return FirstProblem().empty();
}

std::string SmfFile::FirstProblem() const {
    // Header and chunk problems come first, then those of the tracks in file order; the track
    // count is compared only when nothing else was found.
    if (!problem.empty())
        return problem;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!tracks[i].problem.empty())
            return "track " + std::to_string(i + 1) + ": " + tracks[i].problem;
    }
    if (tracks.size() != trackCount) {
        return "the header declares " + std::to_string(trackCount) + " tracks, the file holds " +
               std::to_string(tracks.size());
    }
    return {};
}

std::string SmfFile::FirstFlaw() const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // A reading with SmfEvents::Checked stores no events, so the result is then empty whatever
        // the file holds.
        for (const SmfEvent& e : tracks[i].events) {
            if (e.flaw != EventFlaw::None)
                return "track " + std::to_string(i + 1) + ": " + FlawName(e.flaw) +
                       " in the event at offset " + std::to_string(e.offset);
        }
    }
    return {};
}

SmfTrack ReadTrackEvents(std::span<const unsigned char> bytes, std::size_t begin, std::size_t end,
                         int& runningStatus, VarLenLimit limit) {
    SmfTrack track;
    track.offset = begin;
    track.type = "MTrk";
    // Both ends are clamped, so a range beyond the data becomes an empty one and reports a missing
    // End of Track instead of reading outside the bytes.
    end = std::min(end, bytes.size());
    ReadEvents(bytes, std::min(begin, end), end, runningStatus, limit, SmfEvents::Kept, track);
    return track;
}

SmfFile ReadSmf(std::span<const unsigned char> bytes, VarLenLimit limit, SmfEvents keep) {
    SmfFile f;
    f.size = bytes.size();
    platform::ByteCursor c(bytes);
    std::vector<unsigned char> type;
    auto length = Take(c, kChunkTypeSize, type) ? c.BigEndian(kChunkLengthSize) : std::nullopt;
    auto format = c.BigEndian(kFieldSize16);
    auto count = c.BigEndian(kFieldSize16);
    auto division = c.BigEndian(kFieldSize16);
    f.type.assign(type.begin(), type.end());
    // The fields are read first and tested together; one missing field is enough to reject the
    // header.
    if (!length || !format || !count || !division) {
        f.problem = "ends inside the header";
        return f;
    }
    // Set before the type is checked, so a file that is not MIDI still shows its header fields.
    f.headerRead = true;
    f.headerLength = *length;
    f.format = static_cast<std::uint16_t>(*format);
    f.trackCount = static_cast<std::uint16_t>(*count);
    f.division = static_cast<std::uint16_t>(*division);
    if (f.type != "MThd") {
        f.problem = "not a MIDI file (no \"MThd\")";
        return f;
    }
    // Must come before the subtraction below, which is unsigned and would wrap for a length under
    // 6.
    if (f.headerLength < kPlainHeaderLength) {
        f.problem = "header length " + std::to_string(f.headerLength) + " is less than 6";
        return f;
    }
    if (!Take(c, f.headerLength - kPlainHeaderLength, f.extraHeader)) {
        f.problem = "header length " + std::to_string(f.headerLength) + " runs past the end";
        return f;
    }
    while (!c.AtEnd()) {
        SmfTrack t;
        t.offset = c.Position();
        std::vector<unsigned char> chunkType;
        auto chunkLength =
            Take(c, kChunkTypeSize, chunkType) ? c.BigEndian(kChunkLengthSize) : std::nullopt;
        // Tracks read so far stay in the result; the incomplete chunk is not added.
        if (!chunkLength) {
            f.problem = "ends inside the chunk header at offset " + std::to_string(t.offset);
            break;
        }
        t.type.assign(chunkType.begin(), chunkType.end());
        t.declaredLength = *chunkLength;
        std::size_t begin = c.Position();
        std::size_t available = c.Remaining();
        // Clamped to the bytes that are there: a declared length of 100 with 40 left reads those
        // 40, and the shortfall is reported below.
        std::size_t end = begin + std::min<std::size_t>(available, *chunkLength);
        if (t.type == "MTrk") {
            // Chunks of other types are listed too, but without events.
            int runningStatus = 0;
            ReadEvents(bytes, begin, end, runningStatus, limit, keep, t);
        }
        // A problem found among the events is kept in front, with the overlong length appended to
        // it.
        if (*chunkLength > available && t.problem.empty()) {
            t.problem = "length " + std::to_string(*chunkLength) + " runs past the end (" +
                        std::to_string(available) + " bytes there)";
        } else if (*chunkLength > available) {
            t.problem += "; length " + std::to_string(*chunkLength) + " runs past the end";
        }
        f.tracks.push_back(std::move(t));
        // ReadEvents works on its own cursor, so this one still stands at `begin`. The next chunk
        // is found by the declared length, not by where End of Track was met.
        c.Skip(end - begin);
    }
    return f;
}

}  // namespace midi
