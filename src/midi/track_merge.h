// The two ways the conversion merges the tracks after the first of a format 1 file into the
// first one's body (inside the type 1 to type 0 conversion; see 1to0.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/1to0.h"
#include "midi/smf_format.h"

namespace midi {

class MemoryReader;
class MemoryWriter;

// The length a chunk header gives its body.
std::uint32_t ChunkLength(const unsigned char (&header)[kChunkHeaderSize]);

// Reads chunk headers until that of a track ("MTrk"), skipping every other chunk by its
// length, as the MIDI file standard tells readers to. False when the source holds no further
// whole track chunk header.
bool ReadTrackHeader(MemoryReader& src, unsigned char (&header)[kChunkHeaderSize]);

// What one pass of the pairwise merge keeps of running status, set up afresh by every pass.
struct MergeStatus {
    int runningStatus[3] = {0, 0, 0};  // per track number 1 and 2 (index 0 unused)
    int outputStatus = 0;              // the status last in force in the merged output
    bool outputStatusValid = false;    // may the output rely on running status now?
};

// Results of CopyMergeEvent besides the bytes written.
enum : int {
    kMergeDropped = 0,
    kMergeEndOfTrack = -1,
    // The track ended inside the event, or the event is a data byte with no status in force:
    // the track cannot go on. Some of the event's bytes may have been written; the caller
    // takes them back. The merge status is left as it was before the event.
    kMergeBroken = -2,
};

// The event copy of the pairwise merge: copies one event of track `trackNumber` (1 or 2) to
// the merged output under `status`, and returns the bytes written or a result above. Text-like
// meta events and the channel prefix are read and dropped, End of Track too; they and every
// SysEx, system-common and meta event, which are copied, leave the output without a status in
// force. A channel event that relied on running status gets its status written where the
// output has another one in force, or none.
int CopyMergeEvent(MemoryReader& track, MemoryWriter& output, int trackNumber, MergeStatus& status);

// Pairwise, as the format describes the merge: each further track (up to `tracksLeft` of them,
// found in the `size` bytes at `tracks`, which follow the first track's chunk) merged with the
// body of the tracks before it into a new body. `body` holds the first track's body and
// receives the merged one. Handles every input, damaged ones by the rules of the merge.
// kConverted, or kConvertCancelled.
int MergeTracksPairwise(const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                        std::vector<unsigned char>& body, const CancelCheck& cancelled);

// The same bytes without the pairwise merge's passes over all merged so far. A file whose later
// tracks each end their chunk with their End of Track is merged by the chunks' lengths in one
// pass; any other, damaged or with a length that is not where a track's End of Track is, by
// the tracks as the pairwise merge finds them (merge_reading.h), at a few times the cost. So is
// a file with the latest times: past 2^48 ticks, or with dropped events (text-like metas,
// channel prefixes) that span 2^32 ticks or more from their track's last written event, where
// a pass of the pairwise merge may wrap, which it models (one_pass_merge.cpp).
// `first` is the first track's body; the merged body is appended to `body` (so that it can go
// straight after a file's header), which is left as it was on a cancel. kConverted, or
// kConvertCancelled. `*whole`, when given, says whether the source was whole: all `tracksLeft`
// tracks there, no event with a flaw (event_flaws.h), nothing after the first track's End of
// Track in its chunk (false also where it was not looked into).
int MergeTracksInOnePass(const unsigned char* first, std::size_t firstSize,
                         const unsigned char* tracks, std::size_t size, std::uint32_t tracksLeft,
                         std::vector<unsigned char>& body, const CancelCheck& cancelled,
                         bool* whole = nullptr);

}  // namespace midi
