// A readable account of a handheld database, for the command line: the header's fields, then
// one line per record, with the chunk list of a split song decoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The text, or nothing with the reason in *error when the bytes are not a database. Names are
// shown with their control characters escaped. `recordProblems`, when given, holds for each
// record what is wrong with it (or nothing), said in a line under the record's own.
std::optional<std::string> DescribePdb(const unsigned char* bytes, std::size_t size,
                                       std::string* error,
                                       const std::vector<std::string>* recordProblems = nullptr);
