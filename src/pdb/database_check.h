// What is damaged in a database of songs or of chunks, record by record, in the words extract
// uses: inspect fails on every damage extract reports.
#pragma once

#include <string>
#include <vector>

#include "pdb/pdb_reader.h"

namespace pdb {

struct DatabaseDamage {
    std::vector<std::string> records;  // for each record, what is wrong with it, or empty
    std::vector<std::string> general;  // what concerns no one record

    // The first damage, "record 2: it is damaged (...)"; empty when there is none.
    std::string First() const;
};

// The damage in the database `file` read from `bytes` at `path`: the bytes are judged, and the
// file is not read again (`path` tells only where a Big Chunks database beside it lies). A
// database of songs is read as extract reads it, with the Big Chunks database beside it when
// there is one; the chunks of a Big Chunks database (one whose records hold chunks and no song)
// are read each by itself. A database of another type than the program's is not looked into.
DatabaseDamage CheckDatabase(const std::string& path, const PdbFile& file,
                             const std::vector<unsigned char>& bytes);

}  // namespace pdb
