#include "midi/smf_reader.h"

#include <algorithm>
#include <optional>

#include "midi/smf_format.h"

namespace {

class Cursor {
  public:
    Cursor(const std::vector<unsigned char>& bytes, std::size_t begin, std::size_t end)
        : m_bytes(bytes), m_pos(begin), m_end(end) {}

    std::size_t Pos() const { return m_pos; }
    bool AtEnd() const { return m_pos >= m_end; }
    std::optional<int> Byte() {
        if (m_pos >= m_end)
            return std::nullopt;
        return m_bytes[m_pos++];
    }
    std::optional<std::uint32_t> VarLen() {
        std::uint32_t value = 0;
        for (;;) {
            auto b = Byte();
            if (!b)
                return std::nullopt;
            value = (value << 7) | (static_cast<std::uint32_t>(*b) & 0x7F);
            if ((*b & 0x80) == 0)
                return value;
        }
    }
    std::optional<std::uint32_t> Big(int width) {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i) {
            auto b = Byte();
            if (!b)
                return std::nullopt;
            value = (value << 8) | static_cast<std::uint32_t>(*b);
        }
        return value;
    }
    bool Skip(std::size_t count) {
        if (count > m_end - m_pos)
            return false;
        m_pos += count;
        return true;
    }
    // Appends count bytes to out; false when fewer are left.
    bool Take(std::uint64_t count, std::vector<unsigned char>& out) {
        if (count > m_end - m_pos)
            return false;
        out.insert(out.end(), m_bytes.begin() + static_cast<long>(m_pos),
                   m_bytes.begin() + static_cast<long>(m_pos + count));
        m_pos += static_cast<std::size_t>(count);
        return true;
    }

  private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_pos;
    std::size_t m_end;
};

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

// One event after its delta; false (with the problem set) when it cannot be read whole.
bool ReadEvent(Cursor& c, int& runningStatus, SmfEvent& e, std::string& problem) {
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
    auto counted = [&]() {
        auto length = c.VarLen();
        if (!length)
            return false;
        AppendVarLen(*length, e.data);
        return c.Take(*length, e.data);
    };
    if (b == kSysexStart || b == kSysexEnd) {
        e.status = b;
        return counted() || cut();
    }
    if (b == kMetaEvent) {
        e.status = b;
        auto type = c.Byte();
        if (!type)
            return cut();
        e.data.push_back(static_cast<unsigned char>(*type));
        return counted() || cut();
    }
    if (b == kSongPosition || b == kSongSelect) {
        e.status = b;
        return c.Take(b == kSongPosition ? 2 : 1, e.data) || cut();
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
    return c.Take(static_cast<std::uint64_t>(missing), e.data) || cut();
}

void ReadEvents(const std::vector<unsigned char>& bytes, std::size_t begin, std::size_t end,
                SmfTrack& track) {
    Cursor c(bytes, begin, end);
    int runningStatus = 0;
    std::uint64_t time = 0;
    while (!c.AtEnd()) {
        SmfEvent e;
        e.offset = c.Pos();
        auto delta = c.VarLen();
        if (!delta) {
            track.problem = "ends inside the delta time at offset " + std::to_string(e.offset);
            return;
        }
        e.delta = *delta;
        time += *delta;
        e.time = time;
        if (!ReadEvent(c, runningStatus, e, track.problem))
            return;
        bool isEnd = e.IsMeta(kMetaEndOfTrack);
        track.events.push_back(std::move(e));
        if (isEnd) {
            track.endOfTrack = true;
            if (!c.AtEnd())
                track.problem = std::to_string(end - c.Pos()) + " bytes after End of Track";
            return;
        }
    }
    track.problem = "no End of Track";
}

}  // namespace

SmfTrack ReadTrackEvents(const std::vector<unsigned char>& bytes, std::size_t begin,
                         std::size_t end) {
    SmfTrack track;
    ReadEvents(bytes, begin, end, track);
    return track;
}

std::vector<unsigned char> SmfEvent::Message() const {
    std::vector<unsigned char> m;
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

SmfFile ReadSmf(const std::vector<unsigned char>& bytes) {
    SmfFile f;
    f.size = bytes.size();
    Cursor c(bytes, 0, bytes.size());
    std::vector<unsigned char> type;
    auto length = c.Take(kChunkTypeSize, type) ? c.Big(kChunkLengthSize) : std::nullopt;
    auto format = c.Big(kFieldSize16);
    auto count = c.Big(kFieldSize16);
    auto division = c.Big(kFieldSize16);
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
    if (!c.Take(f.headerLength - kPlainHeaderLength, f.extraHeader)) {
        f.problem = "header length " + std::to_string(f.headerLength) + " runs past the end";
        return f;
    }
    while (!c.AtEnd()) {
        SmfTrack t;
        t.offset = c.Pos();
        std::vector<unsigned char> chunkType;
        auto chunkLength =
            c.Take(kChunkTypeSize, chunkType) ? c.Big(kChunkLengthSize) : std::nullopt;
        if (!chunkLength) {
            f.problem = "ends inside the chunk header at offset " + std::to_string(t.offset);
            break;
        }
        t.type.assign(chunkType.begin(), chunkType.end());
        t.declaredLength = *chunkLength;
        std::size_t begin = c.Pos();
        std::size_t available = bytes.size() - begin;
        std::size_t end = begin + std::min<std::size_t>(available, *chunkLength);
        if (t.type == "MTrk")
            ReadEvents(bytes, begin, end, t);
        if (*chunkLength > available && t.problem.empty()) {
            t.problem = "length " + std::to_string(*chunkLength) + " runs past the end (" +
                        std::to_string(available) + " bytes there)";
        } else if (*chunkLength > available) {
            t.problem += "; length " + std::to_string(*chunkLength) + " runs past the end";
        }
        f.tracks.push_back(std::move(t));
        if (!c.Skip(end - begin))
            break;
    }
    return f;
}
