#include "midi/smf_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "midi/smf_format.h"
#include "platform/byte_cursor.h"

namespace {

// Appends the next `count` bytes to out; false when fewer are left.
bool Take(platform::ByteCursor& c, std::uint64_t count, std::vector<unsigned char>& out) {
    std::optional<std::span<const unsigned char>> taken = c.Bytes(count);
    if (taken)
        out.insert(out.end(), taken->begin(), taken->end());
    return taken.has_value();
}

// The most bytes a variable-length quantity may have.
std::size_t MaxVarLenBytes(VarLenLimit limit) {
    return limit == VarLenLimit::Standard ? platform::kMaxVarLenBytes : SIZE_MAX;
}

// After a variable-length quantity could not be read: true when it had more bytes than
// `maxBytes`, false when the bytes ended inside it.
bool VarLenTooLong(const platform::ByteCursor& c, std::size_t maxBytes) {
    return c.Remaining() > maxBytes;
}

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

// One event after its delta; false (with the problem set) when it cannot be read whole. A whole
// event gets its flaw from `flaws`.
bool ReadEvent(platform::ByteCursor& c, int& runningStatus, std::size_t maxVarLenBytes,
               EventFlawFinder& flaws, SmfEvent& e, std::string& problem) {
    auto first = c.Byte();
    if (!first) {
        problem = "ends before the event at offset " + std::to_string(e.offset);
        return false;
    }
    int b = *first;
    e.data.push_back(static_cast<unsigned char>(b));
    auto cut = [&] {
        problem = "ends inside the event at offset " + std::to_string(e.offset);
        return false;
    };
    // A SysEx or meta event's count and the bytes it counts, `bodyLength` of them.
    std::size_t bodyLength = 0;
    auto counted = [&]() {
        auto length = c.VarLen(maxVarLenBytes);
        if (!length && VarLenTooLong(c, maxVarLenBytes)) {
            problem =
                "a length longer than 4 bytes in the event at offset " + std::to_string(e.offset);
            return false;
        }
        if (!length)
            return cut();
        AppendVarLen(*length, e.data);
        bodyLength = *length;
        return Take(c, *length, e.data) || cut();
    };
    // The bytes `count` from the end of the event read.
    auto last = [&](std::size_t count) { return e.data.data() + e.data.size() - count; };
    if (b == kSysexStart || b == kSysexEnd) {
        e.status = b;
        if (!counted())
            return false;
        e.flaw = flaws.Sysex(b, last(bodyLength), bodyLength);
        return true;
    }
    if (b == kMetaEvent) {
        e.status = b;
        auto type = c.Byte();
        if (!type)
            return cut();
        e.data.push_back(*type);
        if (!counted())
            return false;
        e.flaw = EventFlawFinder::Meta(*type, last(bodyLength), bodyLength);
        return true;
    }
    if (b == kSongPosition || b == kSongSelect) {
        e.status = b;
        const std::size_t count = b == kSongPosition ? 2 : 1;
        if (!Take(c, count, e.data))
            return cut();
        e.flaw = flaws.SongPositionOrSelect(b, last(count));
        return true;
    }
    int missing = DataBytesFor(b);
    if (b & kStatusBit) {
        runningStatus = b;
    } else {
        if (runningStatus == 0) {
            problem = "a data byte with no status in force at offset " + std::to_string(e.offset);
            return false;
        }
        e.runningStatus = true;
        missing = DataBytesFor(runningStatus) - 1;
    }
    e.status = runningStatus;
    if (!Take(c, static_cast<std::uint64_t>(missing), e.data))
        return cut();
    e.flaw = flaws.Channel(!e.runningStatus, e.status,
                           last(static_cast<std::size_t>(DataBytesFor(e.status))));
    return true;
}

void ReadEvents(std::span<const unsigned char> bytes, std::size_t begin, std::size_t end,
                int& runningStatus, VarLenLimit limit, SmfTrack& track) {
    const std::size_t maxVarLenBytes = MaxVarLenBytes(limit);
    platform::ByteCursor c(bytes.data() + begin, end - begin);
    EventFlawFinder flaws;
    std::uint64_t time = 0;
    while (!c.AtEnd()) {
        SmfEvent e;
        e.offset = begin + c.Position();
        auto delta = c.VarLen(maxVarLenBytes);
        if (!delta) {
            track.problem =
                (VarLenTooLong(c, maxVarLenBytes) ? "a delta time longer than 4 bytes at offset "
                                                  : "ends inside the delta time at offset ") +
                std::to_string(e.offset);
            return;
        }
        e.delta = *delta;
        time += *delta;
        e.time = time;
        if (!ReadEvent(c, runningStatus, maxVarLenBytes, flaws, e, track.problem))
            return;
        e.end = begin + c.Position();
        bool isEnd = e.IsMeta(kMetaEndOfTrack);
        track.events.push_back(std::move(e));
        if (isEnd) {
            track.endOfTrack = true;
            if (!c.AtEnd())
                track.problem = std::to_string(c.Remaining()) + " bytes after End of Track";
            return;
        }
    }
    track.problem = "no End of Track";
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
    end = std::min(end, bytes.size());
    ReadEvents(bytes, std::min(begin, end), end, runningStatus, limit, track);
    return track;
}

SmfFile ReadSmf(std::span<const unsigned char> bytes, VarLenLimit limit) {
    SmfFile f;
    f.size = bytes.size();
    platform::ByteCursor c(bytes);
    std::vector<unsigned char> type;
    auto length = Take(c, kChunkTypeSize, type) ? c.BigEndian(kChunkLengthSize) : std::nullopt;
    auto format = c.BigEndian(kFieldSize16);
    auto count = c.BigEndian(kFieldSize16);
    auto division = c.BigEndian(kFieldSize16);
    f.type.assign(type.begin(), type.end());
    if (!length || !format || !count || !division) {
        f.problem = "ends inside the header";
        return f;
    }
    f.headerRead = true;
    f.headerLength = *length;
    f.format = static_cast<std::uint16_t>(*format);
    f.trackCount = static_cast<std::uint16_t>(*count);
    f.division = static_cast<std::uint16_t>(*division);
    if (f.type != "MThd") {
        f.problem = "not a MIDI file (no \"MThd\")";
        return f;
    }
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
        if (!chunkLength) {
            f.problem = "ends inside the chunk header at offset " + std::to_string(t.offset);
            break;
        }
        t.type.assign(chunkType.begin(), chunkType.end());
        t.declaredLength = *chunkLength;
        std::size_t begin = c.Position();
        std::size_t available = c.Remaining();
        std::size_t end = begin + std::min<std::size_t>(available, *chunkLength);
        if (t.type == "MTrk") {
            int runningStatus = 0;
            ReadEvents(bytes, begin, end, runningStatus, limit, t);
        }
        if (*chunkLength > available && t.problem.empty()) {
            t.problem = "length " + std::to_string(*chunkLength) + " runs past the end (" +
                        std::to_string(available) + " bytes there)";
        } else if (*chunkLength > available) {
            t.problem += "; length " + std::to_string(*chunkLength) + " runs past the end";
        }
        f.tracks.push_back(std::move(t));
        c.Skip(end - begin);
    }
    return f;
}
