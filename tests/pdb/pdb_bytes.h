// What a test checks of database bytes: where two differ, and the dates a test cannot know. The
// field writers are in support/pdb_builder.h.
#pragma once

#include <cstdint>
#include <string>

#include "support/pdb_builder.h"

namespace pdb_test {

// "" when equal, else where the first difference lies (for large files).
std::string Difference(const Bytes& actual, const Bytes& expected);

// The creation date stored in a database file (bytes 36..39).
std::uint32_t StoredDate(const Bytes& pdb);

}  // namespace pdb_test
