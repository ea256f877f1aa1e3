// sorvane-tool convert IN OUT: does for one file what adding it to a Book does. A ".syx" file
// (any letter case) is wrapped into a MIDI file, a format 1 file is merged into format 0, any
// other file is copied unchanged. OUT is written only when complete and never replaces a file.
// A damaged file is converted as adding it does, and what it lost is said on standard error.
// Ctrl-C stops the conversion before OUT is written, and nothing is left of it.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/conversion_files.h"
#include "midi/damage_report.h"
#include "midi/smf_reader.h"
#include "platform/error_text.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/interrupt_catcher.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("convert", reason, status);
}

constexpr tool::Operand kOperands[] = {
    {"IN", "the song: a MIDI file, or system exclusive messages in a file ending in .syx"},
    {"OUT", "the file written; an existing one is never replaced"},
};

}  // namespace

const tool::Syntax kConvertSyntax = {
    "convert",
    "IN OUT",
    "convert a song as adding it to a Book does (.syx wrapped, format 1 merged, others copied)",
    {},
    kOperands};

int RunConvertCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    tool::InterruptCatcher interrupts;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kConvertSyntax, argc, argv, &status);
    if (!args)
        return status;
    const std::string in = args->Operands()[0];
    const std::string out = args->Operands()[1];
    if (platform::Exists(out))
        return Fail(platform::Quoted(out) + " already exists; it is not replaced");

    // Only a regular file is a song, refused for what it is otherwise: a FIFO or a device
    // would never end, or never begin.
    std::vector<unsigned char> source;
    std::string why;
    switch (midi::ReadSourceFile(in, source, &why)) {
        case midi::SourceRead::Read:
            break;
        case midi::SourceRead::TooLarge:
            return Fail(platform::Quoted(in) + " is larger than 64 MB, too large for a song");
        case midi::SourceRead::NotReadable:
            return Fail(platform::Quoted(in) + " could not be converted: " + why);
    }
    // A song of one track is written from its source's bytes: `converted` then ends before the
    // track, which follows it from `source`.
    std::vector<unsigned char> converted;
    std::span<const unsigned char> keptTrack;
    midi::ConversionFacts facts;
    int result = midi::kConverted;
    const bool sysex = platform::EndsWithIgnoreCase(in, ".syx");
    if (sysex) {
        midi::ConvertSysexToMidi(source, converted, &facts);
    } else {
        result = midi::ConvertType1ToType0Parts(source, converted, &keptTrack,
                                                tool::InterruptCatcher::Interrupted, &facts);
    }
    if (result == midi::kConvertCancelled || tool::InterruptCatcher::Interrupted())
        return Fail("interrupted: " + platform::Quoted(out) + " was not written", kExitInterrupted);
    if (result == midi::kConvertFailed) {
        const std::string why = midi::WhyNotConverted(source);
        return Fail(platform::Quoted(in) + " could not be converted" +
                    (why.empty() ? "" : ": " + why));
    }
    const std::vector<unsigned char>& song = result == midi::kConverted ? converted : source;
    if (!platform::WriteFileNoOverwrite(out, {song, keptTrack}))
        return Fail("could not write " + platform::Quoted(out) + ": " + platform::ErrorText());
    if (midi::DamageReport damage = midi::DescribeDamageOfConverted(source, sysex, facts);
        damage.damaged) {
        // Converted all the same, as adding it to a Book does: what was lost is said, not failed.
        std::fprintf(stderr, "sorvane-tool convert: %s is damaged: %s\n",
                     platform::Quoted(in).c_str(), damage.LossText().c_str());
    }
    return kExitOk;
}
