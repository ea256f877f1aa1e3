// Format 1 songs made from a seed: several tracks of notes under running status, controller
// and program changes, pitch bends, text events, tempo changes and SysEx, so that converted
// files exercise every rule of the merge.
#pragma once

#include <cstdint>

#include "support/midi_builder.h"

namespace midi_test {

struct SongShape {
    int tracks = 4;
    int eventsPerTrack = 40;
    std::uint32_t seed = 1;
    // Besides the above: song position and select, SysEx continuations, tracks that share
    // channels (so that running status meets the same status from another track), empty
    // tracks, tracks of differing lengths, and many events at one time.
    bool everyKind = false;
};

Bytes GenerateSong(const SongShape& shape);

// The events a player would hear from a file, in the order a merge into one track must give
// them: every track's events (End of Track, text-like metas and channel prefixes left out) with
// their absolute times, stably sorted by time. Each event is written as its time and its bytes
// with the status always present.
std::vector<std::string> MergedEventList(const Bytes& file);

}  // namespace midi_test
