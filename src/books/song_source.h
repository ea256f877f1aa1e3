// A file chosen for adding to a Book, read whole once for its whole add, and whether it holds a
// song at all. A file that holds none is never added, so it never takes a song's place: it is
// told before the Duplicate Filename question would be asked, and before anything is made.
#pragma once

#include <string>
#include <vector>

#include "midi/conversion_files.h"

namespace books {

struct SongSource {
    std::string name;    // as the folder lists it, relative to the working directory
    bool sysex = false;  // a SysEx dump, by its ".syx" extension
    midi::SourceRead read = midi::SourceRead::NotReadable;
    std::string unreadable;  // the system's reason, when it could not be read
    std::vector<unsigned char> bytes;
};

SongSource ReadSongSource(const std::string& name);

// Why the bytes hold no song at all ("no complete MThd header"), or "" when they hold one,
// whole or damaged:
//   a MIDI file   a complete "MThd" header and at least one track chunk ("MTrk") holding one
//                 complete event (End of Track counts), read by the chunks' lengths;
//   a SysEx dump  at least one complete message, as the wrapping takes them.
// Bytes that begin otherwise than "MThd" are no MIDI file. A source that could not be read
// says "" here: the conversion reports it.
std::string WhyNoSong(const SongSource& source);

}  // namespace books
