// Any bytes through the reader that `sorvane-tool inspect` uses: it must never read outside the
// data, and every event it returns must be described.
#include <cstdint>
#include <vector>

#include "midi/smf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    midi::SmfFile smf = midi::ReadSmf(std::vector<unsigned char>(data, data + size));
    std::size_t total = 0;
    for (const midi::SmfTrack& t : smf.tracks) {
        for (const midi::SmfEvent& e : t.events) {
            total += e.data.size();
            if (midi::DescribeEvent(e).empty())
                __builtin_trap();
        }
    }
    (void)smf.FirstProblem();
    // The events' bytes came from the data (a re-encoded count is never longer).
    if (total > size)
        __builtin_trap();
    return 0;
}
