// Any bytes through the tooltip's reader, read both as a MIDI file and as a SysEx dump: it must
// never read outside the data, and it always gives one of its three kinds of text.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/song_details.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const std::string described = midi::DescribeSongBytes(bytes, false);
    if (described != midi::kDamagedDetails && described.rfind("Format ", 0) != 0)
        __builtin_trap();
    if (midi::DescribeSongBytes(bytes, true).rfind("SysEx dump, ", 0) != 0)
        __builtin_trap();
    return 0;
}
