#include "midi/damage_report.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "midi/song_details.h"
#include "platform/text.h"

namespace {

// The extension that makes adding a file wrap it as a SysEx dump.
constexpr const char* kSysexExtension = ".syx";
// The byte whose value decides whether the conversion merges the file: the format's low byte.
constexpr std::size_t kFormatLowAt = 9;
constexpr std::size_t kHeaderLengthAt = 4;
constexpr std::size_t kTrackCountAt = 10;
// The header as far as the conversion reads it before the division: type, length, format,
// track count.
constexpr std::size_t kHeaderBeforeDivision = 12;

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::uint32_t Big(const std::vector<unsigned char>& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

struct Chunk {
    std::size_t body;  // where its body starts
    std::size_t end;   // where its declared length ends it, at most the end of the file
};

// The track chunk whose header is at `pos` or after it, chunks of other types skipped by their
// length as the file standard asks; nothing when no whole track chunk header follows.
std::optional<Chunk> NextTrackChunk(const std::vector<unsigned char>& bytes, std::size_t pos) {
    while (bytes.size() - pos >= kChunkHeaderSize) {
        std::uint64_t length = Big(bytes, pos + kChunkTypeSize, kChunkLengthSize);
        std::size_t body = pos + kChunkHeaderSize;
        std::uint64_t end = body + length;
        if (std::memcmp(&bytes[pos], "MTrk", kChunkTypeSize) == 0)
            return Chunk{body,
                         static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()))};
        if (end > bytes.size())
            return std::nullopt;
        pos = static_cast<std::size_t>(end);
    }
    return std::nullopt;
}

// The track a merge reads next: whatever 8 bytes stand at `pos` are its chunk header (the
// merge does not look at the type); nothing when fewer are left.
std::optional<Chunk> MergedTrackHeader(const std::vector<unsigned char>& bytes, std::size_t pos) {
    if (bytes.size() - pos < kChunkHeaderSize)
        return std::nullopt;
    const std::size_t body = pos + kChunkHeaderSize;
    const std::uint64_t end =
        body + std::uint64_t{Big(bytes, pos + kChunkTypeSize, kChunkLengthSize)};
    return Chunk{body, static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()))};
}

// The track chunks as a reader that goes by their lengths finds them.
std::vector<Chunk> TrackChunks(const std::vector<unsigned char>& bytes, std::size_t pos) {
    std::vector<Chunk> chunks;
    while (std::optional<Chunk> chunk = NextTrackChunk(bytes, pos)) {
        chunks.push_back(*chunk);
        pos = chunk->end;
    }
    return chunks;
}

// A track as the merge reads it, its events counted as they pass.
struct ReadTrack {
    SmfTrack track;        // its end and problem; the events are not kept
    std::uint64_t events;  // all of them but End of Track: what a copy as it is holds
    std::uint64_t merged;  // those the merge writes: the text-like metas and the channel prefix
                           // are dropped
};

ReadTrack ReadAsMerged(const std::vector<unsigned char>& bytes, std::size_t begin,
                       std::size_t end) {
    ReadTrack read{{}, 0, 0};
    read.track = ReadTrackEvents(bytes, begin, end, [&read](const SmfEvent& e) {
        const int type = e.status == kMetaEvent && e.data.size() > 1 ? e.data[1] : -1;
        if (type == kMetaEndOfTrack)
            return;
        ++read.events;
        if ((type < kMetaFirstText || type > kMetaLastText) && type != kMetaChannelPrefix)
            ++read.merged;
    });
    return read;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// What ended track `number` other than its own End of Track, as the merge meets it.
void SayTrackEnd(const SmfTrack& track, const Chunk& chunk, int number, DamageReport& report) {
    const std::string name = "track " + std::to_string(number);
    if (track.endOfTrack)
        return;
    if (StartsWith(track.problem, "ends inside the event")) {
        report.losses.push_back("1 event cut at the end of " + name);
    } else if (StartsWith(track.problem, "ends inside the delta") ||
               StartsWith(track.problem, "ends before the event")) {
        report.losses.push_back(name + " cut short");
    } else if (StartsWith(track.problem, "a data byte with no status")) {
        // Reading stopped just past the data byte: from there on nothing of the track is kept.
        std::size_t from = track.eventsEnd - 1;
        std::uint64_t lost = chunk.end > from ? chunk.end - from : 0;
        report.losses.push_back("the rest of " + name + " (" + Plural(lost, "byte", "bytes") +
                                ") lost at a data byte with no status");
    } else {
        report.losses.push_back(name + " has no End of Track");
    }
}

DamageReport DescribeCopied(const std::vector<unsigned char>& bytes) {
    DamageReport report;
    if (DescribeSongBytes(bytes, false) != kDamagedDetails)
        return report;
    report.damaged = true;
    std::string problem = ReadSmf(bytes).FirstProblem();
    report.losses.push_back(problem.empty() ? "copied as it is" : "copied as it is: " + problem);
    return report;
}

DamageReport DescribeMerge(const std::vector<unsigned char>& bytes) {
    DamageReport report;
    if (bytes.size() <= kFormatLowAt)
        return report;  // refused by the conversion
    if (bytes[kFormatLowAt] != 1)
        return DescribeCopied(bytes);
    report.conversion = DamageReport::Conversion::Merged;
    if (bytes.size() < kHeaderBeforeDivision)
        return report;
    const std::uint32_t headerLength = Big(bytes, kHeaderLengthAt, kChunkLengthSize);
    const std::uint32_t trackCount = Big(bytes, kTrackCountAt, kFieldSize16);
    const std::uint64_t headerEnd = std::uint64_t{kChunkHeaderSize} + headerLength;
    if (headerLength < kPlainHeaderLength || headerEnd > bytes.size() || trackCount == 0)
        return report;
    const std::vector<Chunk> chunks = TrackChunks(bytes, static_cast<std::size_t>(headerEnd));
    const std::optional<Chunk> first =
        MergedTrackHeader(bytes, static_cast<std::size_t>(headerEnd));
    if (!first ||
        first->end - first->body < Big(bytes, first->body - kChunkLengthSize, kChunkLengthSize))
        return report;  // the first track is copied whole or the conversion fails

    // The tracks as the merge reads them: the first within its chunk, each later one from its
    // chunk header on to its End of Track.
    std::vector<ReadTrack> tracks{ReadAsMerged(bytes, first->body, first->end)};
    std::vector<Chunk> read{*first};
    std::size_t pos = first->end;
    while (tracks.size() < trackCount) {
        std::optional<Chunk> chunk = MergedTrackHeader(bytes, pos);
        if (!chunk)
            break;
        tracks.push_back(ReadAsMerged(bytes, chunk->body, bytes.size()));
        read.push_back(*chunk);
        if (!tracks.back().track.endOfTrack)
            break;
        pos = tracks.back().track.eventsEnd;
    }

    if (tracks.size() == 1) {
        // No merge ran: the first track is the song's as it is.
        report.eventsKept = tracks[0].events;
        if (!tracks[0].track.problem.empty())
            report.losses.push_back("copied as it is: track 1: " + tracks[0].track.problem);
    }
    std::uint64_t absorbed = 0;
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        // A track read on past its chunk (it has no End of Track) takes the chunks it ran into:
        // those whose headers start before its reading stopped.
        auto byBody = [](const Chunk& c, std::size_t at) { return c.body < at; };
        auto after = std::lower_bound(chunks.begin(), chunks.end(), read[i].body + 1, byBody);
        auto reached = std::lower_bound(chunks.begin(), chunks.end(),
                                        tracks[i].track.eventsEnd + kChunkHeaderSize, byBody);
        const std::uint64_t into =
            reached > after ? static_cast<std::uint64_t>(reached - after) : 0;
        if (into > 0) {
            report.losses.push_back("track " + std::to_string(i + 1) +
                                    " has no End of Track: " + Plural(into, "track", "tracks") +
                                    " after it read as part of it");
        }
        absorbed += into;
    }
    if (tracks.size() > 1) {
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            report.eventsKept += tracks[i].merged;
            SayTrackEnd(tracks[i].track, read[i], static_cast<int>(i + 1), report);
        }
    }
    // Tracks the header promises that the merge never read: after a track whose damage ended
    // the merging, or not in the file at all.
    const std::uint64_t notRead =
        trackCount - std::min<std::uint64_t>(trackCount, tracks.size() + absorbed);
    const std::uint64_t missing =
        std::min(notRead, trackCount - std::min<std::uint64_t>(trackCount, chunks.size()));
    if (notRead > missing)
        report.losses.push_back(Plural(notRead - missing, "track", "tracks") + " after track " +
                                std::to_string(tracks.size()) + " not merged");
    if (missing > 0) {
        report.losses.push_back(std::to_string(missing) + " of " +
                                Plural(trackCount, "track", "tracks") + " missing");
    }
    report.damaged = !report.losses.empty();
    return report;
}

DamageReport DescribeWrapping(const std::vector<unsigned char>& bytes) {
    std::uint64_t stray = 0, brokenOff = 0, wrapped = 0;
    bool inMessage = false;
    for (unsigned char b : bytes) {
        if (!inMessage) {
            inMessage = b == kSysexStart;
            stray += inMessage ? 0 : 1;
        } else if (b == kSysexStart) {
            ++brokenOff;
        } else if (b == kSysexEnd) {
            ++wrapped;
            inMessage = false;
        }
    }
    DamageReport report;
    report.conversion = DamageReport::Conversion::Wrapped;
    report.eventsKept = wrapped;
    if (stray > 0)
        report.losses.push_back(Plural(stray, "byte", "bytes") + " outside messages dropped");
    if (brokenOff > 0) {
        report.losses.push_back(Plural(brokenOff, "unfinished message", "unfinished messages") +
                                " dropped");
    }
    if (inMessage)
        report.losses.push_back("1 message cut at the end");
    if (wrapped == 0)
        report.losses.push_back("no complete message");
    report.damaged = !report.losses.empty();
    return report;
}

// A file too large (or unfit) to read: the name still tells a dump; of a MIDI file nothing is
// known.
DamageReport Unread(bool sysex) {
    DamageReport report;
    if (sysex)
        report.conversion = DamageReport::Conversion::Wrapped;
    return report;
}

}  // namespace

std::string DamageReport::LossText() const {
    std::string text;
    for (const std::string& loss : losses) text += (text.empty() ? "" : "; ") + loss;
    return text;
}

DamageReport DescribeDamageOfBytes(const std::vector<unsigned char>& bytes, bool sysex) {
    if (bytes.size() > kMaxDetailsBytes)
        return Unread(sysex);
    return sysex ? DescribeWrapping(bytes) : DescribeMerge(bytes);
}

DamageReport DescribeDamage(const std::string& path) {
    const bool sysex = platform::EndsWithIgnoreCase(path, kSysexExtension);
    std::vector<unsigned char> bytes;
    std::uint64_t size = 0;
    if (!ReadSongFileBytes(path, bytes, size) || size > kMaxDetailsBytes)
        return Unread(sysex);
    return DescribeDamageOfBytes(bytes, sysex);
}
