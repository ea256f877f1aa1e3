// Any bytes as a song to add: whatever the merge keeps of them, the damage report counted the
// same events, and it never reads outside the data; a file the merge took whole it finds
// undamaged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "midi/1to0.h"
#include "midi/damage_report.h"
#include "midi/smf_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    fuzz::SilenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const midi::DamageReport report = midi::DescribeDamageOfBytes(bytes, false);
    // A file the conversion says it took whole is one the report finds undamaged.
    midi::ConversionFacts facts;
    std::vector<unsigned char> converted;
    midi::ConvertType1ToType0(bytes, converted, {}, midi::MergeMethod::OnePass, &facts);
    if (facts.whole && report.damaged)
        fuzz::Fail("a file the conversion took whole is reported as damaged");
    fuzz::WriteInput(data, size);
    const int result = midi::ConvertType1ToType0(fuzz::InputPath(), fuzz::OutputPath());
    std::vector<unsigned char> out;
    fuzz::ReadOutput(out);
    if (result != midi::kConverted) {
        if (report.conversion == midi::DamageReport::Conversion::Merged &&
            result == midi::kNotType1)
            fuzz::Fail("a file copied as it is reported as merged");
        return 0;
    }
    if (report.conversion != midi::DamageReport::Conversion::Merged)
        fuzz::Fail("a merged file not reported as merged");
    // The header's chunk type is copied as it was found.
    std::copy_n("MThd", 4, out.begin());
    const midi::SmfFile smf = midi::ReadSmf(out);
    if (smf.tracks.size() != 1)
        fuzz::Fail("the merged file has no single track");
    const midi::SmfTrack& track = smf.tracks[0];
    // The merge writes a value above 0x0FFFFFFF, which only damage gives, in five bytes; the
    // reader stops at such a quantity, so what follows it cannot be counted.
    if (track.problem.find("longer than 4 bytes") != std::string::npos)
        return 0;
    if (track.events.size() - (track.endOfTrack ? 1 : 0) != report.eventsKept)
        fuzz::Fail("the report counts other events than the merge kept");
    return 0;
}
