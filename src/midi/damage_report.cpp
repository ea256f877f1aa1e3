#include "midi/damage_report.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "midi/event_flaws.h"
#include "midi/merge_reading.h"
#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "midi/song_details.h"
#include "platform/byte_cursor.h"
#include "platform/text.h"

namespace midi {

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

// What ended track `number` other than its own End of Track, as the merge meets it.
void SayTrackEnd(const TrackReading& track, const Chunk& chunk, int number, DamageReport& report) {
    const std::string name = "track " + std::to_string(number);
    switch (track.how) {
        case TrackEnd::EndOfTrack:
            break;
        case TrackEnd::CutInEvent:
            report.losses.push_back("1 event cut at the end of " + name);
            break;
        case TrackEnd::CutInDelta:
            report.losses.push_back(name + " cut short");
            break;
        case TrackEnd::NoStatus: {
            // Reading stopped just past the data byte: from there on nothing of the track is
            // kept.
            const std::size_t from = track.stop - 1;
            const std::uint64_t lost = chunk.end > from ? chunk.end - from : 0;
            report.losses.push_back("the rest of " + name + " (" + Plural(lost, "byte", "bytes") +
                                    ") lost at a data byte with no status");
            break;
        }
        case TrackEnd::NoEndOfTrack:
            report.losses.push_back(name + " has no End of Track");
            break;
    }
}

// The events of track `number` that were read whole though damaged, kind by kind.
void SayFlaws(const TrackReading& track, int number, DamageReport& report) {
    for (int kind = 1; kind < kEventFlawKinds; ++kind) {
        if (track.flawed[kind] > 0) {
            report.losses.push_back("track " + std::to_string(number) + ": " +
                                    FlawCount(static_cast<EventFlaw>(kind), track.flawed[kind]));
        }
    }
}

// Where a track that ended with its End of Track does not end its chunk. The merge reads the
// first track within its chunk, and leaves out what follows its End of Track; it reads every
// later one to its End of Track, wherever that is, so its length is only wrong.
void SayChunkEnd(const std::vector<unsigned char>& bytes, const TrackReading& track,
                 const Chunk& chunk, int number, DamageReport& report) {
    if (track.how != TrackEnd::EndOfTrack)
        return;
    const std::string name = "track " + std::to_string(number);
    if (number == 1) {
        if (track.stop < chunk.end) {
            report.losses.push_back(name + ": " + Plural(chunk.end - track.stop, "byte", "bytes") +
                                    " after its End of Track left out");
        }
        return;
    }
    const std::uint32_t declared =
        *platform::BigEndianAt(bytes, chunk.body - kChunkLengthSize, kChunkLengthSize);
    const std::uint64_t taken = track.stop - chunk.body;
    if (declared != taken) {
        report.losses.push_back(name + ": its chunk length says " +
                                Plural(declared, "byte", "bytes") + ", its events take " +
                                std::to_string(taken));
    }
}

// A file copied as it is: damaged when a reader that goes by the chunks' lengths cannot read
// it whole (End of Track may be missing: the player and most readers take the track as it is).
DamageReport DescribeCopied(const std::vector<unsigned char>& bytes) {
    DamageReport report;
    bool whole =
        bytes.size() >= kHeaderBeforeDivision + kFieldSize16 && StartsWithHeaderChunk(bytes);
    if (whole) {
        const std::uint64_t headerEnd =
            std::uint64_t{kChunkHeaderSize} +
            *platform::BigEndianAt(bytes, kHeaderLengthAt, kChunkLengthSize);
        const std::uint32_t trackCount = *platform::BigEndianAt(bytes, kTrackCountAt, kFieldSize16);
        whole = *platform::BigEndianAt(bytes, kHeaderLengthAt, kChunkLengthSize) >=
                    kPlainHeaderLength &&
                headerEnd <= bytes.size();
        const std::vector<Chunk> chunks =
            whole ? TrackChunks(bytes, static_cast<std::size_t>(headerEnd)) : std::vector<Chunk>{};
        whole = whole && chunks.size() >= trackCount && !chunks.empty();
        for (const Chunk& chunk : chunks) {
            const TrackReading track = ReadTrackAsMerged(bytes, chunk.body, chunk.end);
            whole = whole &&
                    *platform::BigEndianAt(bytes, chunk.body - kChunkLengthSize,
                                           kChunkLengthSize) <= chunk.end - chunk.body &&
                    (track.how == TrackEnd::NoEndOfTrack ||
                     (track.how == TrackEnd::EndOfTrack && track.stop == chunk.end)) &&
                    !track.Flawed();
        }
    }
    if (whole)
        return report;
    report.damaged = true;
    const SmfFile smf = ReadSmf(bytes);
    std::string problem = smf.FirstProblem();
    if (problem.empty())
        problem = smf.FirstFlaw();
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
    const std::uint32_t headerLength =
        *platform::BigEndianAt(bytes, kHeaderLengthAt, kChunkLengthSize);
    const std::uint32_t trackCount = *platform::BigEndianAt(bytes, kTrackCountAt, kFieldSize16);
    const std::uint64_t headerEnd = std::uint64_t{kChunkHeaderSize} + headerLength;
    if (headerLength < kPlainHeaderLength || headerEnd > bytes.size() || trackCount == 0)
        return report;
    const std::vector<Chunk> chunks = TrackChunks(bytes, static_cast<std::size_t>(headerEnd));
    const std::optional<Chunk> first = NextTrackChunk(bytes, static_cast<std::size_t>(headerEnd));
    if (!first ||
        first->end - first->body <
            *platform::BigEndianAt(bytes, first->body - kChunkLengthSize, kChunkLengthSize))
        return report;  // the first track is copied whole or the conversion fails

    const std::vector<MergedTrack> tracks = ReadTracksAsMerged(bytes, *first, trackCount);

    if (tracks.size() == 1) {
        // No merge ran: the first track is the song's as it is.
        report.eventsKept = tracks[0].read.events;
        // Said in the words of the MIDI file reader, which is only asked when there is damage.
        if (tracks[0].read.how != TrackEnd::EndOfTrack || tracks[0].read.stop != first->end) {
            int runningStatus = 0;
            const std::string problem =
                ReadTrackEvents(bytes, first->body, first->end, runningStatus).problem;
            report.losses.push_back("copied as it is: track 1: " + problem);
        }
        SayFlaws(tracks[0].read, 1, report);
    }
    std::uint64_t absorbed = 0;
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        // A track read on past its chunk (it has no End of Track) takes the chunks it ran into:
        // those whose headers start before its reading stopped.
        auto byBody = [](const Chunk& c, std::size_t at) { return c.body < at; };
        auto after =
            std::lower_bound(chunks.begin(), chunks.end(), tracks[i].chunk.body + 1, byBody);
        auto reached = std::lower_bound(chunks.begin(), chunks.end(),
                                        tracks[i].read.stop + kChunkHeaderSize, byBody);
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
        std::uint64_t merged = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const int number = static_cast<int>(i + 1);
            merged += tracks[i].read.merged;
            SayFlaws(tracks[i].read, number, report);
            SayChunkEnd(bytes, tracks[i].read, tracks[i].chunk, number, report);
            SayTrackEnd(tracks[i].read, tracks[i].chunk, number, report);
        }
        report.eventsKept = merged;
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
    // Only 0xF0 and 0xF7 matter, and nearly every byte of a dump is neither: they are looked
    // for, not stepped to.
    std::uint64_t stray = 0, brokenOff = 0, wrapped = 0;
    bool inMessage = false;
    const unsigned char* p = bytes.data();
    const unsigned char* const end = p + bytes.size();
    while (p != end) {
        if (!inMessage) {
            const void* start = std::memchr(p, kSysexStart, static_cast<std::size_t>(end - p));
            const unsigned char* next = start ? static_cast<const unsigned char*>(start) : end;
            stray += static_cast<std::uint64_t>(next - p);
            inMessage = next != end;
            p = next == end ? end : next + 1;
            continue;
        }
        const void* close = std::memchr(p, kSysexEnd, static_cast<std::size_t>(end - p));
        const unsigned char* stop = close ? static_cast<const unsigned char*>(close) : end;
        // A new 0xF0 before the 0xF7 starts the message afresh; the last one counts.
        for (const void* restart;
             (restart = std::memchr(p, kSysexStart, static_cast<std::size_t>(stop - p)));) {
            ++brokenOff;
            p = static_cast<const unsigned char*>(restart) + 1;
        }
        if (stop == end) {
            p = end;
            break;
        }
        ++wrapped;
        inMessage = false;
        p = stop + 1;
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
    return sysex ? DescribeWrapping(bytes) : DescribeMerge(bytes);
}

DamageReport DescribeDamageOfConverted(const std::vector<unsigned char>& bytes, bool sysex,
                                       const ConversionFacts& facts) {
    if (!facts.whole)
        return DescribeDamageOfBytes(bytes, sysex);
    // What the readers above say of such a file: the merge or the wrapping lost nothing.
    DamageReport report;
    report.conversion =
        sysex ? DamageReport::Conversion::Wrapped : DamageReport::Conversion::Merged;
    report.eventsKept = std::nullopt;
    return report;
}

DamageReport DescribeDamage(const std::string& path) {
    const bool sysex = platform::EndsWithIgnoreCase(path, kSysexExtension);
    std::vector<unsigned char> bytes;
    std::uint64_t size = 0;
    if (!ReadSongFileBytes(path, bytes, size) || size > kMaxDetailsBytes)
        return Unread(sysex);
    return DescribeDamageOfBytes(bytes, sysex);
}

}  // namespace midi
