// The files of a conversion: its source, read whole into memory, and its destination, written
// once when the conversion is complete. No other file is made, and nothing is made before the
// source has been read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Dialog;
}

namespace midi {

// A song is small: a source larger than this is not read.
constexpr std::size_t kMaxConversionSource = std::size_t{64} * 1024 * 1024;

enum class SourceRead {
    Read,
    NotReadable,  // missing, not a regular file (a FIFO, a device, a folder), or a read error
    TooLarge,     // more than kMaxConversionSource bytes
};

// Reads a source whole. Only a regular file is read, and opening it never waits. `*why`, when
// given, says why a source is NotReadable ("it is a FIFO, not a file"; see
// platform::WhyNotRead).
SourceRead ReadSourceFile(const std::string& path, std::vector<unsigned char>& bytes,
                          std::string* why = nullptr);

// Why a source's bytes could not be converted, as far as they tell: "its header declares no
// track", "it is damaged: track 2: ends inside the event at offset 40"; empty when they do not
// say.
std::string WhyNotConverted(const std::vector<unsigned char>& bytes);

// The same for the conversions' path interface: nothing when the source cannot be read (the
// line "Failed to open a file." has gone to standard output).
std::optional<std::vector<unsigned char>> ReadConversionSource(const std::string& path);

// Writes a conversion's result as `destinationPath`, replacing what had that name only once the
// new file is complete. On failure nothing has changed and the user has been told: a message
// box over `owner` naming `module` ("1to0", "SysexToMidi") when no file can be made in the
// destination's folder, the line "Failed to open a file." on standard output when the
// destination cannot take the name; a write that fails (a full disk) says nothing more.
bool WriteConversionResult(const std::vector<unsigned char>& bytes,
                           const std::string& destinationPath, const std::string& module,
                           const ui::Dialog* owner = nullptr);

}  // namespace midi
