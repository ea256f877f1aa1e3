// A private folder for one fuzzing process: the input is written to a file there, TMP points
// at a subfolder so that every work file of a conversion can be seen, and the folder is
// removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

void SetUpFolder();
// Sends standard output to /dev/null: the conversions' "File is not type 1" line would flood
// the fuzzer's own output.
void SilenceStandardOutput();
const std::string& InputPath();
const std::string& OutputPath();
void WriteInput(const std::uint8_t* data, std::size_t size);
// The output's bytes; false when there is no output file.
bool ReadOutput(std::vector<unsigned char>& bytes);
// True when the temporary folder is empty.
bool NoWorkFilesLeft();
// Prints the reason and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
