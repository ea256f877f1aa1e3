// The MIDI part of `sorvane-tool inspect`: the header, then per track its chunk header and its
// events (delta, absolute time, kind, bytes), and any damage found, so a person can see what a
// conversion will read. Whatever damage `convert` would report of the file makes it fail too.
#include <cstdio>
#include <string>
#include <vector>

#include "midi/conversion_files.h"
#include "midi/damage_report.h"
#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/file_inspectors.h"

namespace {

// Long SysEx and meta events show their first bytes only.
constexpr std::size_t kBytesShown = 16;

// At most the first 16 bytes are spelled out, and the full count follows only when some were left
// out: 20 bytes give 16 pairs and then " ... (20 bytes)".
std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    // Exactly enough for a space, two hex digits and the terminating NUL.
    char b[4];
    for (std::size_t i = 0; i < bytes.size() && i < kBytesShown; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        out += b;
    }
    if (bytes.size() > kBytesShown)
        out += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

// A chunk type comes straight from the file, so a byte outside 0x20 to 0x7E becomes '?' and no
// control character reaches the terminal.
std::string Printable(const std::string& type) {
    std::string out;
    for (unsigned char c : type) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

// Bit 15 chooses the form. 0x01E0 has it clear and gives 480 ticks per quarter note; 0xE728 has it
// set and gives 25 frames per second with 40 ticks per frame.
std::string Division(std::uint16_t division) {
    if (division & 0x8000) {
        // The high byte holds the frame rate negated: 0xE7 is 231 until the cast makes it -25,
        // which the minus turns into 25.
        int fps = -static_cast<signed char>(division >> 8);
        return "SMPTE " + std::to_string(fps) + " frames per second, " +
               std::to_string(division & 0xFF) + " ticks per frame";
    }
    return std::to_string(division) + " ticks per quarter note";
}

void PrintTrack(std::size_t number, const midi::SmfTrack& t) {
    std::printf("track %zu: %s at offset %zu, length %u", number, Printable(t.type).c_str(),
                t.offset, t.declaredLength);
    if (t.type != "MTrk") {
        std::printf(" (not a track chunk; skipped)\n");
        return;
    }
    std::printf(", %zu events\n", t.events.size());
    if (!t.events.empty())
        std::printf("  %8s %10s  %-44s %s\n", "delta", "time", "event", "bytes");
    for (const midi::SmfEvent& e : t.events) {
        std::string kind = midi::DescribeEvent(e);
        if (e.runningStatus)
            kind += " (running status)";
        if (e.flaw != midi::EventFlaw::None)
            kind += std::string(" (damaged: ") + midi::FlawName(e.flaw) + ")";
        std::printf("  %8u %10llu  %-44s %s\n", e.delta, static_cast<unsigned long long>(e.time),
                    kind.c_str(), Hex(e.data).c_str());
    }
    if (!t.problem.empty())
        std::printf("  problem: %s\n", t.problem.c_str());
}

}  // namespace

bool IsMidiFile(const std::string& path, const std::vector<unsigned char>& head) {
    (void)path;
    return midi::StartsWithHeaderChunk(head);
}

int InspectMidiFile(const std::string& path) {
    // Bounded as a conversion's source is: a larger file is no song.
    platform::FileBytes file = platform::ReadFileBytes(path, midi::kMaxConversionSource);
    if (file.result == platform::FileRead::TooLarge) {
        return tool::Fail("inspect",
                          platform::Quoted(path) + " is larger than 64 MB, too large for a song");
    }
    if (file.result != platform::FileRead::Read) {
        return tool::Fail(
            "inspect", platform::Quoted(path) + " cannot be read: " + platform::WhyNotRead(file));
    }
    midi::SmfFile smf = midi::ReadSmf(file.bytes);
    std::printf("%s: %zu bytes\n", path.c_str(), smf.size);
    if (smf.headerRead) {
        std::printf("header: %s, length %u, format %u, %u track%s, division %s\n",
                    Printable(smf.type).c_str(), smf.headerLength, smf.format, smf.trackCount,
                    smf.trackCount == 1 ? "" : "s", Division(smf.division).c_str());
    }
    if (!smf.extraHeader.empty())
        std::printf("  extra header bytes: %s\n", Hex(smf.extraHeader).c_str());
    for (std::size_t i = 0; i < smf.tracks.size(); ++i) PrintTrack(i + 1, smf.tracks[i]);
    if (!smf.problem.empty())
        std::printf("problem: %s\n", smf.problem.c_str());
    // In the words of the file's reading where they tell it, else in those of the conversion.
    std::string problem = smf.FirstProblem();
    if (problem.empty())
        problem = smf.FirstFlaw();
    if (problem.empty())
        problem = midi::DescribeDamageOfBytes(file.bytes, false).LossText();
    if (!problem.empty())
        return tool::Fail("inspect", platform::Quoted(path) + " is damaged: " + problem);
    return kExitOk;
}
