// Any bytes as a song to merge: the conversion must end with 0, 1 or 2, leave no work file,
// leave a destination only on 1, and never write more than the source plus what the merge may
// add (a status byte per event that relied on running status, the closing End of Track). The
// track length written must equal the bytes that follow it, and the merge in one pass must give
// the pairwise merge's bytes.
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_files.h"
#include "midi/1to0.h"
#include "platform/byte_cursor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(data, size);
    int result = midi::ConvertType1ToType0(fuzz::InputPath(), fuzz::OutputPath());
    std::vector<unsigned char> out;
    bool exists = fuzz::ReadOutput(out);
    if (!fuzz::NoWorkFilesLeft())
        fuzz::Fail("work files left behind");
    if (result != 0 && result != 1 && result != 2)
        fuzz::Fail("result out of range");
    if (result != 1) {
        if (exists)
            fuzz::Fail("destination left after a failure");
        return 0;
    }
    if (!exists)
        fuzz::Fail("no destination after success");
    std::vector<unsigned char> pairwise;
    if (midi::ConvertType1ToType0({data, size}, pairwise, {}, midi::MergeMethod::Pairwise) != 1 ||
        pairwise != out)
        fuzz::Fail("the one-pass merge differs from the pairwise merge");
    // Each event that gains a status byte takes at least two source bytes.
    if (out.size() > size + size / 2 + 8)
        fuzz::Fail("output larger than the source allows");
    if (out.size() < 22)
        fuzz::Fail("output shorter than a header and a chunk header");
    platform::ByteCursor written(out);
    written.Skip(4);  // "MThd"
    const std::uint32_t headerLength = *written.BigEndian(4);
    std::optional<std::uint32_t> trackLength =
        written.Skip(std::uint64_t{headerLength} + 4) ? written.BigEndian(4) : std::nullopt;
    if (!trackLength)
        fuzz::Fail("no track length");
    if (*trackLength != written.Remaining())
        fuzz::Fail("track length differs from the bytes that follow");
    if (out[9] != 0 || out[10] != 0 || out[11] != 1)
        fuzz::Fail("not format 0 with one track");
    return 0;
}
