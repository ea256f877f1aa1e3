#include "books/song_source.h"

#include <algorithm>
#include <cstring>

#include "midi/damage_report.h"
#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "platform/byte_cursor.h"
#include "platform/error_text.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace books {

namespace {

// A track's first event is nearly always within its first bytes: the body is read in growing
// windows from its start, so that finding that event never reads the whole track.
constexpr std::size_t kFirstWindow = 64;
constexpr std::size_t kWindowGrowth = 16;

// True when the track chunk's body, bytes[begin, end), holds one complete event. Quantities of
// any length are read, as the merge reads them and writes them: two delta times around a
// dropped event become one that may take five bytes.
bool HoldsCompleteEvent(const std::vector<unsigned char>& bytes, std::size_t begin,
                        std::size_t end) {
    for (std::size_t window = kFirstWindow;; window *= kWindowGrowth) {
        const std::size_t until = end - begin > window ? begin + window : end;
        int runningStatus = 0;
        if (!midi::ReadTrackEvents(bytes, begin, until, runningStatus, midi::VarLenLimit::None)
                 .events.empty())
            return true;
        if (until == end)
            return false;
    }
}

std::string WhyNoMidiSong(const std::vector<unsigned char>& bytes) {
    constexpr const char kHeaderType[] = "MThd";
    const std::size_t typeBytes = std::min<std::size_t>(bytes.size(), midi::kChunkTypeSize);
    if (std::memcmp(bytes.data(), kHeaderType, typeBytes) != 0)
        return "not a MIDI file";
    platform::ByteCursor c(bytes);
    std::optional<std::uint32_t> headerLength =
        c.Skip(midi::kChunkTypeSize) ? c.BigEndian(midi::kChunkLengthSize) : std::nullopt;
    if (!headerLength || *headerLength < midi::kPlainHeaderLength || !c.Skip(*headerLength))
        return "no complete MThd header";
    // Chunks of other types are passed over by their lengths, as every reader does.
    while (!c.AtEnd()) {
        std::optional<std::span<const unsigned char>> type = c.Bytes(midi::kChunkTypeSize);
        std::optional<std::uint32_t> length =
            type ? c.BigEndian(midi::kChunkLengthSize) : std::nullopt;
        if (!length)
            break;
        const std::size_t begin = c.Position();
        const std::size_t end = begin + std::min<std::size_t>(c.Remaining(), *length);
        if (std::memcmp(type->data(), "MTrk", midi::kChunkTypeSize) == 0 &&
            HoldsCompleteEvent(bytes, begin, end))
            return {};
        c.Skip(end - begin);
    }
    return "no track holds a complete event";
}

}  // namespace

SongSource ReadSongSource(const std::string& name) {
    SongSource source;
    source.name = name;
    source.sysex = platform::EndsWithIgnoreCase(name, g_strSyxExt);
    source.read = midi::ReadSourceFile(name, source.bytes);
    if (source.read == midi::SourceRead::NotReadable)
        source.unreadable = platform::ErrorText();
    return source;
}

std::string WhyNoSong(const SongSource& source) {
    if (source.read != midi::SourceRead::Read)
        return {};
    if (source.bytes.empty())
        return "the file is empty";
    if (source.sysex) {
        // What the wrapping takes: the messages it would write.
        const midi::DamageReport wrapped = midi::DescribeDamageOfBytes(source.bytes, true);
        return wrapped.eventsKept == std::uint64_t{0} ? "no complete SysEx message" : "";
    }
    return WhyNoMidiSong(source.bytes);
}

}  // namespace books
