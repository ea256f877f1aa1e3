// "Play" on a song: hands the file to a software synthesizer and returns at once.
//
// The synthesizer is fluidsynth with a General MIDI sound font when both are installed, else
// timidity (which brings its own instruments), found on PATH:
//
//   fluidsynth -i -n -q <sound font> <absolute song path>
//   timidity <absolute song path>
//
// The song's path is one argument of the program, never part of a shell command. One song
// plays at a time: playing another stops the first, and the player stops when this object goes.
// Play returns as soon as the player runs; the player is watched for its whole run through
// EndFd, which becomes readable when it ends, and Ended then reaps it and says whether it
// failed.
//
// The texts below are shown to the user as they are; each has its entry in the manual's
// troubleshooting section (the names k...Message mark them for its check).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace platform {

inline constexpr const char* kNoSynthesizerMessage =
    "Install the Debian package fluidsynth with fluid-soundfont-gm, or timidity, to play songs.";
// Followed by the program's path.
inline constexpr const char* kSynthesizerFailedMessage = "The synthesizer could not be started: ";
// Followed by the synthesizer's own error line (or its exit status when it wrote none).
inline constexpr const char* kSynthesizerStoppedMessage = "The synthesizer stopped: ";
// Followed by the file's path.
inline constexpr const char* kNothingToPlayMessage = "There is no song to play in ";

// Where the synthesizers and sound fonts are looked for.
struct SynthesizerSearch {
    std::string path;  // a PATH-style list of folders
    std::vector<std::string> soundFontFolders;

    // $PATH, and the folders of Debian's sound font packages.
    static SynthesizerSearch FromEnvironment();
};

// The command that plays `songPath` (an absolute path), or nothing when no synthesizer is
// installed. A sound font named FluidR3_GM or default-GM is preferred; any other ".sf2" or
// ".sf3" file of the folders, in name order, will do.
std::optional<std::vector<std::string>> SynthesizerCommand(const SynthesizerSearch& search,
                                                           const std::string& songPath);

// Why Play plays nothing: the text to show, and its kind, a failure (the synthesizer did not
// start) or advice (nothing to play, or no synthesizer installed).
struct PlayProblem {
    enum class Kind { Advice, Failure };
    Kind kind = Kind::Advice;
    std::string text;
    bool operator==(const PlayProblem&) const = default;
};

class PreviewPlayer {
  public:
    PreviewPlayer() : search_(SynthesizerSearch::FromEnvironment()) {}
    explicit PreviewPlayer(SynthesizerSearch search) : search_(std::move(search)) {}
    ~PreviewPlayer() { Stop(); }
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    // Starts playing `file` (a path relative to the working directory, or absolute), after
    // stopping the song playing. Nothing when it plays; otherwise why not: nothing to play (a
    // SysEx dump, a missing file or one that is no regular file; the song playing plays on) or
    // no synthesizer installed, as advice, or the synthesizer did not start, as a failure.
    std::optional<PlayProblem> Play(const std::string& file);
    void Stop();
    // True while a song plays; a player that has finished is reaped here.
    bool IsPlaying();
    // The running player's process id, or -1.
    pid_t Pid() const { return process_.Pid(); }
    // A descriptor of the running player that becomes readable when it ends (a pidfd); -1
    // when nothing plays, or when the system gives none.
    int EndFd() const { return endFd_; }
    // Once the player has ended: reaps it, with anything it left running, and returns "" when
    // it ended well, else kSynthesizerStoppedMessage and its reason, the line of its standard
    // error that PlayerReason chooses (its control characters escaped), or its exit status
    // when it wrote none. Nothing while it plays or when none was started.
    std::optional<std::string> Ended();

  private:
    void CloseEndFd();

    SynthesizerSearch search_;
    ChildProcess process_;
    int endFd_ = -1;
};

// The line of a synthesizer's standard error that says why it stopped: of its own lines (the
// sound libraries under it write lines of their own), the first that holds "error" in any
// letter case, else the last; the libraries' first line when it wrote none.
std::string PlayerReason(const std::string& errors);

}  // namespace platform
