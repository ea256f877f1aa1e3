// Song databases written record by record for the extract tests, and what a test reads back
// from a database or a song.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdb/extract.h"
#include "support/midi_builder.h"
#include "support/pdb_builder.h"

namespace pdb_test {

using midi_test::Bytes;

// The records of a database as (name, MIDI bytes).
std::vector<std::pair<std::string, Bytes>> Records(const Bytes& pdb);
// Without the two dates, which every build takes from the clock.
Bytes WithoutDates(Bytes pdb);
// Every event of a MIDI file with its absolute time, as a player sees it; "damaged: ..." when
// the file is not whole (delta times of any length are read).
std::vector<std::string> TimedEvents(const Bytes& midi);

// Writes the databases of Book `book` as its two files into the folder `from` (made, or emptied
// first; the Big Chunks database only when given) and extracts them into the new folder `to`.
pdb::ExtractOutcome ExtractDatabases(const std::string& book, const Bytes& songs,
                                     const std::optional<Bytes>& chunks, const std::string& from,
                                     const std::string& to);
// The bytes of the files in a folder, added up.
std::size_t BytesIn(const std::string& folder);

}  // namespace pdb_test
