// What adding a song file to a Book makes of its damage, told from the file's own bytes before
// (or beside) its conversion:
//
//   a format 1 file    read as the merge reads it: chunks of any type other than "MTrk" are
//                      skipped by their length wherever a track's header is looked for; the
//                      first track is read by its chunk's length, every later one from its
//                      chunk header to its End of Track, whatever its length says, and the
//                      next header is looked for right after that End of Track; an event cut
//                      short is dropped, a data byte with no status in force ends the merging,
//                      a track without End of Track reads on into the next chunk, and tracks
//                      the file does not hold are missing;
//   a SysEx dump       read as the wrapping reads it: bytes outside a message, a message broken
//                      off by a new 0xF0 and one cut at the end are not written;
//   any other file     copied as it is, damage and all: damaged when it cannot be read whole
//                      by its chunks' lengths, or a chunk goes on after its End of Track.
//
// "Damaged" is said only of a file the add flow would take; one the conversion refuses is
// reported by the conversion's own message. Besides what is lost, a report names what is kept
// damaged: events read whole that no MIDI file holds (see event_flaws.h), a later track whose
// chunk length is not where its End of Track ends it.
//
// Bytes in memory are described whatever their size (the add and the convert command have read
// them already); a file read from its path is bounded as the tooltip's is: one that cannot be
// read or is larger than kMaxDetailsBytes is described as undamaged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/conversion_facts.h"

namespace midi {

struct DamageReport {
    // What adding makes of the file: a copy as it is, a format 1 merge, a SysEx wrapping.
    enum class Conversion { Copied, Merged, Wrapped };
    Conversion conversion = Conversion::Copied;
    bool damaged = false;
    // What was lost or kept damaged, in file order: "1 event cut at the end of track 3",
    // "2 of 5 tracks missing", "copied as it is: track 1: no End of Track", "track 2: 1 event
    // with a data byte of 0x80 or more".
    std::vector<std::string> losses;
    // The events the song holds besides its closing End of Track (a format 1 file), or the
    // messages wrapped (a SysEx dump); 0 for a file copied as it is. Not counted (nothing) in
    // a report told by a conversion's facts.
    std::optional<std::uint64_t> eventsKept = 0;

    // The losses joined by "; ".
    std::string LossText() const;
};

DamageReport DescribeDamage(const std::string& path);
// The same for bytes in memory; `sysex` chooses the wrapping, as the ".syx" extension does.
DamageReport DescribeDamageOfBytes(const std::vector<unsigned char>& bytes, bool sysex);
// The same for bytes just converted in memory, whose conversion learnt `facts`: a file the
// conversion took whole is told so without reading it again.
DamageReport DescribeDamageOfConverted(const std::vector<unsigned char>& bytes, bool sysex,
                                       const ConversionFacts& facts);

}  // namespace midi
