// Any bytes through the reader that `sorvane-tool inspect` uses: it must never read outside the
// data, every event it returns must be described, and a reading that only checks the events
// must find what one that keeps them finds, with either limit on quantities.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "midi/smf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    midi::SmfFile smf = midi::ReadSmf(bytes);
    std::size_t total = 0;
    for (const midi::SmfTrack& t : smf.tracks) {
        for (const midi::SmfEvent& e : t.events) {
            total += e.data.size();
            if (midi::DescribeEvent(e).empty())
                __builtin_trap();
        }
    }
    // The events' bytes came from the data (a re-encoded count is never longer).
    if (total > size)
        __builtin_trap();
    for (midi::VarLenLimit limit : {midi::VarLenLimit::Standard, midi::VarLenLimit::None}) {
        const midi::SmfFile kept = midi::ReadSmf(bytes, limit, midi::SmfEvents::Kept);
        const midi::SmfFile checked = midi::ReadSmf(bytes, limit, midi::SmfEvents::Checked);
        if (kept.Whole() != checked.Whole())
            fuzz::Fail("a check and a kept reading differ on whether the file is whole");
        if (kept.FirstProblem() != checked.FirstProblem())
            fuzz::Fail("a check and a kept reading find other first problems");
    }
    return 0;
}
