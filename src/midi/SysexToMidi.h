// SysEx to MIDI conversion: wraps the System Exclusive messages of a dump file (".syx") into a
// single-track format 0 MIDI file.
//
// Output file:
//   offset  width  field
//   0       14     "MThd", 0x00000006, format 0x0000, track count 0x0001, division 0x0060
//   14      4      "MTrk"
//   18      4      track length, big-endian: the bytes that follow to the end of the file
//   22      ...    per complete message, in file order: delta (0x00 for the first, 0x02 for
//                  the others), 0xF0, the variable-length count of the bytes after 0xF0
//                  through 0xF7, those bytes
//   end-4   4      0x00 0xFF 0x2F 0x00 (End of Track)
//
// No tempo event is written: the default tempo of the MIDI file standard applies.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "midi/conversion_facts.h"

namespace ui {
class Dialog;
}

namespace midi {

// Wraps the messages of a dump in memory; `out` receives the MIDI file.
//
// Only whole messages, from an 0xF0 through the next 0xF7, are written. Bytes outside a message
// are dropped, and an 0xF0 that arrives before the 0xF7 of the message in progress drops that
// unfinished message and starts a new one, so every event starts with 0xF0 and counts exactly
// the bytes after it through its 0xF7. `facts`, when given, says whether nothing was dropped.
void ConvertSysexToMidi(std::span<const unsigned char> source, std::vector<unsigned char>& out,
                        ConversionFacts* facts = nullptr);

// The conversion of a file, read whole into memory, the destination written once when
// complete. 1: converted, whatever the source held (a dump with no complete message gives a
// track with End of Track alone). 0: the source could not be read or the destination could not
// be made (reported as the conversion file set does); nothing was made.
int ConvertSysexToMidi(const std::string& sourcePath, const std::string& destinationPath,
                       const ui::Dialog* owner = nullptr);

}  // namespace midi
