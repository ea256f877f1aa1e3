// A readable account of a handheld database, for the command line: the header's fields, then
// one line per record, with the chunk list of a split song decoded.
#pragma once

#include <string>
#include <vector>

#include "pdb/pdb_reader.h"

namespace pdb {

// The text of `file`, as ParsePdb read it from `bytes`. Names are shown with their control
// characters escaped. `recordProblems`, when given, holds for each record what is wrong with it
// (or nothing), said in a line under the record's own.
std::string DescribePdb(const PdbFile& file, const unsigned char* bytes,
                        const std::vector<std::string>* recordProblems = nullptr);

}  // namespace pdb
