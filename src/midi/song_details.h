// A few lines about a song file, for the tooltip over a song or an available file:
//
//   "Format 1, 16 tracks\nDuration 3:25\n12.4 kbytes"   a Standard MIDI File
//   "SysEx dump, 12 messages\n1.2 kbytes"               a file whose name ends in ".syx"
//   "damaged"                                           a file that cannot be read as either
//
// The duration is the time of the latest event of any track, found from the division (ticks per
// quarter note, or SMPTE frames and ticks per frame) and the tempo events of every track
// (500000 microseconds per quarter note until the first one). A SysEx dump counts its complete
// messages, 0xF0 through 0xF7, as adding it to a Book wraps them.
//
// Reading is bounded: at most kMaxDetailsBytes are read, and anything that is not a regular
// file (a folder, a pipe, a device) is never read from, so a tooltip can neither hang nor
// exhaust memory. Every length inside the file is checked against what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace midi {

// Larger files are not read: "Too large to read" and the size.
inline constexpr std::size_t kMaxDetailsBytes = std::size_t{16} * 1024 * 1024;
inline constexpr const char* kDamagedDetails = "damaged";

std::string DescribeSongFile(const std::string& path);

// The bytes of the song file at `path`, read as boundedly as its description: false when it
// cannot be read or is no regular file. `size` is the file's size; `bytes` is filled only when
// that is at most kMaxDetailsBytes.
bool ReadSongFileBytes(const std::string& path, std::vector<unsigned char>& bytes,
                       std::uint64_t& size);

// The same for bytes already in memory (their count is the size shown); `sysex` chooses the
// reading of a SysEx dump, as the name's extension does for a file.
std::string DescribeSongBytes(const std::vector<unsigned char>& bytes, bool sysex);

// "512 bytes", "12.4 kbytes", "2.3 Mbytes" (1024 bytes to the kbyte, as the Book's size).
std::string SizeText(std::uint64_t bytes);
// "3:25", or "1:02:03" from an hour on, rounded to the nearest second.
std::string DurationText(double seconds);

}  // namespace midi
