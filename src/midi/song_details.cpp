#include "midi/song_details.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "midi/event_scanner.h"
#include "midi/smf_format.h"
#include "platform/byte_cursor.h"
#include "platform/read_file.h"
#include "platform/text.h"

namespace midi {

namespace {

// The extension that makes adding a file wrap it as a SysEx dump.
constexpr const char* kSysexExtension = ".syx";
constexpr int kChunkTypeAndLength = 8;
constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;
constexpr int kTempoDataSize = 3;
constexpr int kHighestFormat = 2;
// Division with bit 15 set: the high byte is minus the frames per second, the low byte the
// ticks per frame.
constexpr std::uint16_t kSmpteDivision = 0x8000;
constexpr double kDropFrameRate = 29.97;
constexpr double kMicrosPerSecond = 1e6;

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

// Walks the events of one track body. False when an event runs past the body or a data byte
// comes with no status in force; a body that ends without End of Track is taken as it is.
bool ReadTrack(platform::ByteCursor track, std::vector<TempoChange>& tempos,
               std::uint64_t& latest) {
    std::uint64_t tick = 0;
    // Running status starts afresh in every track.
    midi::EventScanner scanner(track, platform::kMaxVarLenBytes);
    midi::ScannedEvent e;
    while (!track.AtEnd()) {
        if (scanner.Next(e) != midi::ScanStop::None)
            return false;
        tick += e.delta;
        latest = std::max(latest, tick);
        if (e.IsMeta(kMetaEndOfTrack))
            return true;
        if (e.IsMeta(kMetaTempo) && e.data.size() >= kTempoDataSize)
            tempos.push_back({tick, *platform::ByteCursor(e.data).BigEndian(kTempoDataSize)});
    }
    return true;
}

// Seconds from tick 0 to `latest`, or nothing for a division that means no time.
std::optional<double> Seconds(std::uint16_t division, std::vector<TempoChange> tempos,
                              std::uint64_t latest) {
    if (division & kSmpteDivision) {
        const int frames = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticksPerFrame == 0)
            return std::nullopt;
        const double rate = frames == 29 ? kDropFrameRate : frames;
        return static_cast<double>(latest) / (rate * ticksPerFrame);
    }
    if (division == 0)
        return std::nullopt;
    // A tempo event holds from its tick on, whichever track it is in; of two at one tick the
    // later in the file wins.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    const double microsPerTick = 1.0 / division;
    double micros = 0;
    std::uint64_t from = 0;
    std::uint32_t tempo = kDefaultMicrosPerQuarter;
    for (const TempoChange& change : tempos) {
        micros += static_cast<double>(change.tick - from) * tempo * microsPerTick;
        from = change.tick;
        tempo = change.microsPerQuarter;
    }
    micros += static_cast<double>(latest - from) * tempo * microsPerTick;
    return micros / kMicrosPerSecond;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string DescribeMidi(const std::vector<unsigned char>& bytes) {
    platform::ByteCursor file(bytes);
    std::optional<std::uint32_t> type = file.BigEndian(kChunkTypeSize);
    std::optional<std::uint32_t> headerLength = file.BigEndian(kChunkLengthSize);
    std::optional<std::uint32_t> format = file.BigEndian(kFieldSize16);
    std::optional<std::uint32_t> trackCount = file.BigEndian(kFieldSize16);
    std::optional<std::uint32_t> division = file.BigEndian(kFieldSize16);
    if (!type || !headerLength || !format || !trackCount || !division ||
        *type != 0x4D546864 /* "MThd" */ || *headerLength < kPlainHeaderLength ||
        !file.Skip(*headerLength - kPlainHeaderLength) || *format > kHighestFormat) {
        return kDamagedDetails;
    }
    std::vector<TempoChange> tempos;
    std::uint64_t latest = 0;
    std::uint32_t tracksRead = 0;
    // Chunks of other types are skipped, as the file standard asks; a few stray bytes after
    // the last chunk (padding) are no chunk at all.
    while (file.Remaining() >= kChunkTypeAndLength) {
        const std::uint32_t chunkType = *file.BigEndian(kChunkTypeSize);
        std::optional<std::span<const unsigned char>> body =
            file.Bytes(*file.BigEndian(kChunkLengthSize));
        if (!body)
            return kDamagedDetails;
        if (chunkType == 0x4D54726B /* "MTrk" */) {
            if (!ReadTrack(platform::ByteCursor(*body), tempos, latest))
                return kDamagedDetails;
            ++tracksRead;
        }
    }
    // A file cut short at a chunk boundary lacks tracks its header promised.
    if (tracksRead < *trackCount || tracksRead == 0)
        return kDamagedDetails;
    std::optional<double> seconds = Seconds(static_cast<std::uint16_t>(*division), tempos, latest);
    if (!seconds)
        return kDamagedDetails;
    return "Format " + std::to_string(*format) + ", " + Plural(tracksRead, "track", "tracks") +
           "\nDuration " + DurationText(*seconds) + "\n" + SizeText(bytes.size());
}

std::string DescribeSysex(const std::vector<unsigned char>& bytes) {
    // As the wrapping counts them: a message runs from an 0xF0 to the next 0xF7; an 0xF0 that
    // comes before the 0xF7 starts the message afresh, and bytes outside a message are skipped.
    std::uint64_t messages = 0;
    bool inMessage = false;
    for (unsigned char b : bytes) {
        if (b == kSysexStart) {
            inMessage = true;
        } else if (b == kSysexEnd && inMessage) {
            ++messages;
            inMessage = false;
        }
    }
    return "SysEx dump, " + Plural(messages, "message", "messages") + "\n" + SizeText(bytes.size());
}

std::string TooLarge(std::uint64_t size) {
    return "Too large to read\n" + SizeText(size);
}

}  // namespace

std::string DescribeSongBytes(const std::vector<unsigned char>& bytes, bool sysex) {
    if (bytes.size() > kMaxDetailsBytes)
        return TooLarge(bytes.size());
    return sysex ? DescribeSysex(bytes) : DescribeMidi(bytes);
}

bool ReadSongFileBytes(const std::string& path, std::vector<unsigned char>& bytes,
                       std::uint64_t& size) {
    // Only a regular file is read, and opening it never waits: a pipe named like a song would
    // otherwise block the window until someone writes to it.
    platform::FileBytes file = platform::ReadFileBytes(path, kMaxDetailsBytes);
    bytes = std::move(file.bytes);
    if (file.result == platform::FileRead::CannotOpen ||
        file.result == platform::FileRead::CannotRead) {
        return false;
    }
    size = file.size;
    return true;
}

std::string DescribeSongFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::uint64_t size = 0;
    if (!ReadSongFileBytes(path, bytes, size))
        return kDamagedDetails;
    if (size > kMaxDetailsBytes)
        return TooLarge(size);
    return DescribeSongBytes(bytes, platform::EndsWithIgnoreCase(path, kSysexExtension));
}

std::string SizeText(std::uint64_t bytes) {
    constexpr double kKbyte = 1024.0;
    char text[64];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    } else if (bytes < std::uint64_t{1024} * 1024) {
        std::snprintf(text, sizeof text, "%.1f kbytes", static_cast<double>(bytes) / kKbyte);
    } else {
        std::snprintf(text, sizeof text, "%.1f Mbytes",
                      static_cast<double>(bytes) / (kKbyte * kKbyte));
    }
    return text;
}

std::string DurationText(double seconds) {
    const std::uint64_t total = seconds > 0 && std::isfinite(seconds)
                                    ? static_cast<std::uint64_t>(std::llround(seconds))
                                    : 0;
    const std::uint64_t hours = total / 3600, minutes = total / 60 % 60, secs = total % 60;
    char text[64];
    if (hours > 0) {
        std::snprintf(
            text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(hours),
            static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(secs));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(minutes),
                      static_cast<unsigned long long>(secs));
    }
    return text;
}

}  // namespace midi
