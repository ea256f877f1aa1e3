// sorvane-tool convert IN OUT: does for one file what adding it to a Book does. A ".syx" file
// (any letter case) is wrapped into a MIDI file, a format 1 file is merged into format 0, any
// other file is copied unchanged. OUT is written only when complete and never replaces a file.
// A damaged file is converted as adding it does, and what it lost is said on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/damage_report.h"
#include "midi/smf_reader.h"
#include "midi/temp_name.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

int Fail(const std::string& reason) {
    return tool::Fail("convert", reason);
}

// Why a MIDI file could not be converted, as far as its bytes tell (nothing when they look
// whole: the work files were the trouble, and the conversion has said so).
std::string WhyNotConverted(const std::string& path) {
    std::FILE* f = platform::OpenFile(path, "rb");
    if (!f)
        return ": it cannot be read";
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    SmfFile smf = ReadSmf(bytes);
    if (smf.problem.empty() && smf.trackCount == 0)
        return ": its header declares no track";
    std::string problem = smf.FirstProblem();
    return problem.empty() ? "" : ": it is damaged: " + problem;
}

}  // namespace

int RunConvertCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    if (argc != 3) {
        std::fputs("usage: sorvane-tool convert IN OUT\n", stderr);
        return kExitUsage;
    }
    const std::string in = argv[1];
    const std::string out = argv[2];
    if (!platform::Exists(in) || platform::IsDirectory(in))
        return Fail("'" + in + "' is not a file");
    if (platform::Exists(out))
        return Fail("'" + out + "' already exists; it is not replaced");

    std::optional<std::string> temp = MakeTempName();
    if (!temp)
        return Fail("no temporary file name can be made");
    const bool sysex = platform::EndsWithIgnoreCase(in, ".syx");
    int result = sysex ? ConvertSysexToMidi(in, *temp) : ConvertType1ToType0(in, *temp);

    int status = kExitOk;
    if (result == 0) {
        status = Fail("'" + in + "' could not be converted" +
                      (sysex ? std::string() : WhyNotConverted(in)));
    } else if (!platform::CopyFileNoOverwrite(result == 1 ? *temp : in, out)) {
        status = Fail("could not write '" + out + "'");
    } else if (DamageReport damage = DescribeDamage(in); damage.damaged) {
        // Converted all the same, as adding it to a Book does: what was lost is said, not failed.
        std::fprintf(stderr, "sorvane-tool convert: '%s' is damaged: %s\n", in.c_str(),
                     damage.LossText().c_str());
    }
    platform::DeleteFile(*temp);
    return status;
}
