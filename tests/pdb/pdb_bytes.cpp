/*
 * Turns a mismatch between two byte strings into one readable line, and reads a date field without
 * running past a short file.
 */
#include "pdb/pdb_bytes.h"

#include "pdb/song_builder.h"

namespace pdb_test {

std::string Difference(const Bytes& actual, const Bytes& expected) {
    if (actual == expected)
        return "";
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // When one is a prefix of the other, this is the shorter length.
    return "first difference at byte " + std::to_string(at) + " of " +
           std::to_string(actual.size()) + " (expected " + std::to_string(expected.size()) +
           " bytes)";
}

std::uint32_t StoredDate(const Bytes& pdb) {
    return pdb.size() >= 40 ? Be32At(pdb, 36) : 0;
}

}  // namespace pdb_test
