#include "platform/preview_player.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

// How much of a synthesizer's standard error is read for its reason: the sound libraries'
// lines before its own take a few hundred bytes.
constexpr std::size_t kErrorTextRead = std::size_t{16} * 1024;

// Lines that the sound libraries under a synthesizer write on its standard error among the
// synthesizer's own, when there is no sound device. As fluidsynth 2.3.1 printed them here:
//   ALSA lib confmisc.c:855:(parse_card) cannot find card '0'
//   ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default
//   fluidsynth: error: Failed to open the "default" audio device
// and timidity 2.14.0 without its sound font, through the JACK client library (its own lines
// the first and the last):
//   /etc/timidity/fluidr3_gm.cfg: No such file or directory
//   jack_client_new: deprecated
//   Cannot connect to server socket err = No such file or directory
//   Cannot connect to server request channel
//   jack server is not running or cannot be started
//   JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock
//   JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock
//   Couldn't open output device
const std::string_view kSoundLibraryLines[] = {"ALSA lib ", "jack_", "jack server ", "Jack",
                                               "Cannot connect to server "};

bool IsSoundLibraryLine(std::string_view line) {
    for (std::string_view start : kSoundLibraryLines) {
        if (line.substr(0, start.size()) == start)
            return true;
    }
    return false;
}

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

std::optional<PlayProblem> PreviewPlayer::Play(const std::string& file) {
    std::string path = file;
    // An absolute path: it cannot be taken for an option, and means the same to the player
    // whatever its working directory.
    if (path.empty() || path[0] != '/') {
        std::optional<std::string> cwd = GetWorkingDir();
        if (!cwd)
            return PlayProblem{PlayProblem::Kind::Advice, kNothingToPlayMessage + file};
        path = JoinPath(*cwd, path);
    }
    // A SysEx dump holds settings for an instrument, no notes.
    if (!IsRegularFile(path) || EndsWithIgnoreCase(path, ".syx"))
        return PlayProblem{PlayProblem::Kind::Advice, kNothingToPlayMessage + path};
    std::optional<std::vector<std::string>> command = SynthesizerCommand(search_, path);
    if (!command)
        return PlayProblem{PlayProblem::Kind::Advice, kNoSynthesizerMessage};
    CloseEndFd();
    if (!process_.Start(*command))
        return PlayProblem{PlayProblem::Kind::Failure,
                           kSynthesizerFailedMessage + command->front()};
    // A player that has ended already is still ours to reap, so its id names it here.
    // (The system call directly: this C library's header declares it without C linkage.)
    endFd_ = static_cast<int>(::syscall(SYS_pidfd_open, process_.Pid(), 0));
    return std::nullopt;
}

void PreviewPlayer::Stop() {
    CloseEndFd();
    process_.Stop();
}

bool PreviewPlayer::IsPlaying() {
    if (process_.IsRunning())
        return true;
    CloseEndFd();
    return false;
}

std::optional<std::string> PreviewPlayer::Ended() {
    const std::optional<int> status = process_.EndedWithin(std::chrono::milliseconds(0));
    if (!status)
        return std::nullopt;
    const std::string errors = *status ? process_.ErrorText(kErrorTextRead) : "";
    Stop();
    if (!*status)
        return std::string();
    // The line may name the song, whose path can hold control characters.
    const std::string reason = ShowControls(PlayerReason(errors));
    return kSynthesizerStoppedMessage +
           (reason.empty() ? "exit status " + std::to_string(*status) : reason);
}

void PreviewPlayer::CloseEndFd() {
    if (endFd_ >= 0)
        ::close(endFd_);
    endFd_ = -1;
}

std::string PlayerReason(const std::string& errors) {
    std::string firstOfLibraries;
    std::string lastOwn;
    std::size_t begin = 0;
    while (begin < errors.size()) {
        std::size_t end = errors.find('\n', begin);
        if (end == std::string::npos)
            end = errors.size();
        std::string line = errors.substr(begin, end - begin);
        begin = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty())
            continue;
        if (IsSoundLibraryLine(line)) {
            if (firstOfLibraries.empty())
                firstOfLibraries = line;
        } else if (ToUpper(line).find("ERROR") != std::string::npos) {
            return line;
        } else {
            lastOwn = std::move(line);
        }
    }
    // A player without an error line writes its fatal one last (timidity says what it could
    // not load first, and then that it could not open the sound device). Nothing of its own:
    // the libraries' first line is still better than nothing.
    return lastOwn.empty() ? firstOfLibraries : lastOwn;
}

}  // namespace platform
