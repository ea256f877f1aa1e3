#include "platform/preview_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/fs.h"
#include "platform/text.h"

namespace platform {
namespace {

// How long Play watches a synthesizer it started for an error that ends it at once.
constexpr std::chrono::milliseconds kFailureWindow{300};

// The sound fonts Debian's General MIDI packages install (fluid-soundfont-gm,
// musescore-general-soundfont), best first.
const char* const kPreferredSoundFonts[] = {"FluidR3_GM.sf2", "default-GM.sf2", "FluidR3_GM.sf3",
                                            "default-GM.sf3"};

std::string FindSoundFont(const std::vector<std::string>& folders) {
    for (const char* name : kPreferredSoundFonts) {
        for (const std::string& folder : folders) {
            std::string candidate = JoinPath(folder, name);
            if (IsRegularFile(candidate))
                return candidate;
        }
    }
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        for (const char* pattern : {"*.sf2", "*.sf3"}) {
            for (const DirEntry& e : ListDir(folder, pattern)) {
                if (!e.isDirectory)
                    names.push_back(e.name);
            }
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string candidate = JoinPath(folder, name);
            if (IsRegularFile(candidate))
                return candidate;
        }
    }
    return {};
}

}  // namespace

SynthesizerSearch SynthesizerSearch::FromEnvironment() {
    const char* path = std::getenv("PATH");
    return {path ? path : "",
            {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3", "/usr/share/soundfonts"}};
}

std::optional<std::vector<std::string>> SynthesizerCommand(const SynthesizerSearch& search,
                                                           const std::string& songPath) {
    if (std::string fluidsynth = FindProgram("fluidsynth", search.path); !fluidsynth.empty()) {
        if (std::string font = FindSoundFont(search.soundFontFolders); !font.empty()) {
            // No shell (-i), no MIDI input (-n), quiet (-q): it plays the file and ends.
            return std::vector<std::string>{fluidsynth, "-i", "-n", "-q", font, songPath};
        }
    }
    if (std::string timidity = FindProgram("timidity", search.path); !timidity.empty())
        return std::vector<std::string>{timidity, songPath};
    return std::nullopt;
}

std::string PreviewPlayer::Play(const std::string& file) {
    std::string path = file;
    // An absolute path: it cannot be taken for an option, and means the same to the player
    // whatever its working directory.
    if (path.empty() || path[0] != '/') {
        std::optional<std::string> cwd = GetWorkingDir();
        if (!cwd)
            return kNothingToPlayMessage + file;
        path = JoinPath(*cwd, path);
    }
    // A SysEx dump holds settings for an instrument, no notes.
    if (!IsRegularFile(path) || EndsWithIgnoreCase(path, ".syx"))
        return kNothingToPlayMessage + path;
    std::optional<std::vector<std::string>> command = SynthesizerCommand(search_, path);
    if (!command)
        return kNoSynthesizerMessage;
    if (!process_.Start(*command))
        return kSynthesizerFailedMessage + command->front();
    // A synthesizer that cannot play (no sound device, a broken sound font) ends at once with
    // an error; one that plays runs well past this.
    if (std::optional<int> status = process_.EndedWithin(kFailureWindow); status && *status) {
        std::string line = process_.FirstErrorLine();
        process_.Stop();
        return kSynthesizerStoppedMessage +
               (line.empty() ? "exit status " + std::to_string(*status) : line);
    }
    return {};
}

}  // namespace platform
