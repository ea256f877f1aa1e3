// The events of a chunk copied the way the splitter copies them, written out for the tests and
// the fuzz target that hold the copy of runs to the copy of one event at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "midi/memory_stream.h"
#include "midi/stream.h"

namespace midi_test {

struct SplitterCopy {
    std::vector<unsigned char> written;
    long read = 0;  // source bytes consumed, the data byte after them not counted
};

// Under the running status `status` (a channel status, or a system byte copied like one),
// events copied one by one as the splitter copies them (a delta time read and written again,
// then the event) up to `budget` bytes, End of Track or the end; with `runs`, each run of them
// that stands as the copy would write it goes over in one block first. Then a data byte under
// the running status left behind, copied on its own, so that the written bytes show it.
inline SplitterCopy CopyAsTheSplitter(const std::vector<unsigned char>& body, int status,
                                      long budget, bool runs) {
    std::vector<unsigned char> scratch;
    const unsigned char opening[] = {static_cast<unsigned char>(status), 0, 0};
    midi::MemoryReader open(midi::AsOctets(opening), midi::AsOctets(opening + sizeof opening));
    midi::MemoryWriter sink(scratch);
    midi::CopyEvent(open, sink);

    midi::MemoryReader in(midi::AsOctets(body.data()), midi::AsOctets(body.data() + body.size()));
    SplitterCopy copy;
    midi::MemoryWriter out(copy.written);
    long counted = 0;
    while (counted < budget) {
        if (runs) {
            counted += midi::CopyPlainEventRun(in, out, budget - counted);
            if (counted >= budget)
                break;
        }
        const std::uint64_t start = out.Position();
        const std::uint32_t delta = midi::ReadVarLenFrom(in);
        if (in.AtEnd())
            break;
        const int deltaBytes = midi::WriteVarLenTo(delta, out);
        const int r = midi::CopyEvent(in, out);
        if (r <= 0) {
            if (r == midi::kEndOfStream)
                out.TakeBack(start);
            break;
        }
        counted += deltaBytes + r;
    }
    copy.read = static_cast<long>(in.Next() - midi::AsOctets(body.data()));
    const unsigned char after[] = {0x3C, 0x40, 0x00};
    midi::MemoryReader tail(midi::AsOctets(after), midi::AsOctets(after + sizeof after));
    midi::CopyEvent(tail, out);
    out.Finish();
    return copy;
}

}  // namespace midi_test
