// Any bytes as a SysEx dump: the converted file must be exactly what a plain reading of the
// dump gives: every whole message (an 0xF0 through the next 0xF7, restarted by an 0xF0) as one
// event, nothing else, and no work file left.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "midi/SysexToMidi.h"
#include "support/midi_builder.h"

namespace {

using midi_test::Append;

std::vector<unsigned char> Expected(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> body;
    std::vector<unsigned char> message;
    bool in = false;
    bool first = true;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = data[i];
        if (c == 0xF0) {
            message.clear();
            in = true;
        } else if (in) {
            message.push_back(c);
            if (c == 0xF7) {
                body.push_back(first ? 0 : 2);
                body.push_back(0xF0);
                Append(body, midi_test::Vlq(static_cast<std::uint32_t>(message.size())));
                body.insert(body.end(), message.begin(), message.end());
                first = false;
                in = false;
            }
        }
    }
    for (unsigned char c : {0x00, 0xFF, 0x2F, 0x00}) body.push_back(c);
    std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0,    0,   0,   6,   0,
                                       0,   0,   1,   0,   0x60, 'M', 'T', 'r', 'k'};
    Append(file, midi_test::Be32(static_cast<std::uint32_t>(body.size())));
    Append(file, body);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(data, size);
    if (midi::ConvertSysexToMidi(fuzz::InputPath(), fuzz::OutputPath()) != 1)
        fuzz::Fail("conversion failed");
    std::vector<unsigned char> out;
    if (!fuzz::ReadOutput(out))
        fuzz::Fail("no destination");
    if (!fuzz::NoWorkFilesLeft())
        fuzz::Fail("work files left behind");
    if (out != Expected(data, size))
        fuzz::Fail("output differs from the whole messages of the dump");
    return 0;
}
