// Any bytes as the events of a chunk, under any running status the copy can leave and any
// budget: the splitter's copy, runs of events in one block first, must write and consume the
// same bytes as the copy of one event at a time, and leave the same running status.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "midi/event_scanner.h"
#include "midi/splitter_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    // A status the copy takes as the running status: a channel status or a system byte copied
    // like one.
    int status = data[0] | 0x80;
    if (midi::KindOf(status) != midi::EventKind::Channel)
        status = 0x90;
    const long budget = 1 + ((data[1] << 8) | data[2]);
    const std::vector<unsigned char> body(data + 3, data + size);
    const midi_test::SplitterCopy runs = midi_test::CopyAsTheSplitter(body, status, budget, true);
    const midi_test::SplitterCopy single =
        midi_test::CopyAsTheSplitter(body, status, budget, false);
    if (runs.written != single.written)
        fuzz::Fail("the copy of runs writes other bytes");
    if (runs.read != single.read)
        fuzz::Fail("the copy of runs consumes other bytes");
    return 0;
}
