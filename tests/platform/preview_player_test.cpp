// Playing a song through fake synthesizers: shell scripts on a temporary PATH that write down
// the arguments they were given. No sound is made.
#include "platform/preview_player.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"
#include "support/temp_home.h"

namespace platform {

void PrintTo(const PlayProblem& problem, std::ostream* os) {
    *os << (problem.kind == PlayProblem::Kind::Failure ? "failure: " : "advice: ") << problem.text;
}

namespace {

using namespace std::chrono_literals;

PlayProblem Advice(const std::string& text) {
    return {PlayProblem::Kind::Advice, text};
}

class PreviewPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bin_ = dir_ + "/bin";
        fonts_ = dir_ + "/sf2";
        songs_ = dir_ + "/songs";
        for (const std::string& d : {bin_, fonts_, songs_}) std::filesystem::create_directory(d);
        song_ = songs_ + "/Song.mid";
        test::WriteFile(song_, "MThd");
        savedCwd_ = std::filesystem::current_path();
    }
    void TearDown() override { std::filesystem::current_path(savedCwd_); }

    // A fake synthesizer: records one argument per line, then runs `then` (a shell line).
    void FakeSynth(const std::string& name, const std::string& then = "") {
        const std::string path = bin_ + "/" + name;
        test::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + Record() + ".tmp'\n" +
                                  "mv '" + Record() + ".tmp' '" + Record() + "'\n" + then + "\n");
        ::chmod(path.c_str(), 0755);
    }
    void SoundFont(const std::string& name) { test::WriteFile(fonts_ + "/" + name, "sfbk"); }
    SynthesizerSearch Search() const { return {bin_, {fonts_}}; }
    std::string Record() const { return dir_ + "/args"; }

    // The arguments the fake received, once it has written them.
    std::vector<std::string> RecordedArgs() {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             !test::FileExists(Record()) && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(5ms);
        }
        std::vector<std::string> args;
        std::istringstream in(test::ReadFile(Record()));
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    test::TempDir folder_{"preview-player"};
    const std::string dir_ = folder_.Path();
    std::string bin_, fonts_, songs_, song_;
    std::filesystem::path savedCwd_;
};

// True while `pid` exists in any state, zombies included.
bool ProcessExists(pid_t pid) {
    return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid));
}

// The state letter of a process ("S", "R", "Z" ...), "" when it is gone.
std::string ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return "";
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    rest >> state;
    return state;
}

TEST_F(PreviewPlayerTest, FluidsynthWithAGeneralMidiSoundFont) {
    FakeSynth("fluidsynth");
    FakeSynth("timidity");
    SoundFont("Other.sf2");
    SoundFont("FluidR3_GM.sf2");
    PreviewPlayer player(Search());
    ASSERT_EQ(player.Play(song_), std::nullopt);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{bin_ + "/fluidsynth", "-i", "-n", "-q",
                                                        fonts_ + "/FluidR3_GM.sf2", song_}));
}

TEST_F(PreviewPlayerTest, ChoosesTheSynthesizerThatCanPlay) {
    // Without the preferred names any sound font does, the first by name.
    FakeSynth("fluidsynth");
    SoundFont("b.sf3");
    SoundFont("a.sf2");
    EXPECT_EQ(SynthesizerCommand(Search(), "/s.mid"),
              (std::vector<std::string>{bin_ + "/fluidsynth", "-i", "-n", "-q", fonts_ + "/a.sf2",
                                        "/s.mid"}));
    // fluidsynth without any sound font is no use; timidity brings its own instruments.
    std::filesystem::remove(fonts_ + "/a.sf2");
    std::filesystem::remove(fonts_ + "/b.sf3");
    EXPECT_EQ(SynthesizerCommand(Search(), "/s.mid"), std::nullopt);
    FakeSynth("timidity");
    EXPECT_EQ(SynthesizerCommand(Search(), "/s.mid"),
              (std::vector<std::string>{bin_ + "/timidity", "/s.mid"}));
}

TEST_F(PreviewPlayerTest, SaysWhatToInstallWhenNoneIsThere) {
    SoundFont("FluidR3_GM.sf2");
    PreviewPlayer player(Search());
    EXPECT_EQ(player.Play(song_),
              Advice("Install the Debian package fluidsynth with fluid-soundfont-gm, or timidity, "
                     "to play songs."));
    EXPECT_FALSE(player.IsPlaying());
}

// Only absolute PATH entries are searched: an empty entry or "." would run a program from the
// folder the user is browsing.
TEST_F(PreviewPlayerTest, NeverRunsAProgramFromTheWorkingDirectory) {
    FakeSynth("timidity");
    std::filesystem::current_path(bin_);
    EXPECT_EQ(FindProgram("timidity", ":.:bin:" + dir_ + "/none"), "");
    EXPECT_EQ(FindProgram("timidity", "::" + bin_ + "/"), bin_ + "/timidity");
    test::WriteFile(bin_ + "/notexec", "#!/bin/sh\n");
    EXPECT_EQ(FindProgram("notexec", bin_), "");
    EXPECT_EQ(FindProgram("../bin/timidity", bin_), "");
}

// Whatever the name holds reaches the player as one argument, untouched by any shell.
TEST_F(PreviewPlayerTest, TheFileIsOneArgumentNeverAShellWord) {
    FakeSynth("timidity");
    const std::string name = "-x $(touch pwned) `touch pwned`; 'q' \"d\" *.mid";
    test::WriteFile(songs_ + "/" + name, "MThd");
    std::filesystem::current_path(songs_);
    PreviewPlayer player(Search());
    ASSERT_EQ(player.Play(name), std::nullopt);
    // A relative name becomes absolute, so it cannot be taken for an option either.
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{bin_ + "/timidity", songs_ + "/" + name}));
    player.Stop();
    EXPECT_FALSE(test::FileExists(songs_ + "/pwned"));
    EXPECT_FALSE(test::FileExists(dir_ + "/pwned"));
}

TEST_F(PreviewPlayerTest, NothingToPlay) {
    FakeSynth("timidity");
    test::WriteFile(songs_ + "/Dump.SYX", "\xF0\xF7");
    PreviewPlayer player(Search());
    EXPECT_EQ(player.Play(songs_ + "/Dump.SYX"),
              Advice("There is no song to play in " + songs_ + "/Dump.SYX"));
    EXPECT_EQ(player.Play(songs_ + "/gone.mid"),
              Advice("There is no song to play in " + songs_ + "/gone.mid"));
    EXPECT_EQ(player.Play(songs_), Advice("There is no song to play in " + songs_));
    EXPECT_FALSE(test::FileExists(Record()));
}

TEST_F(PreviewPlayerTest, AProgramThatCannotStartIsReported) {
    // Executable, but its interpreter does not exist.
    test::WriteFile(bin_ + "/timidity", "#!/nonexistent/interpreter\n");
    ::chmod((bin_ + "/timidity").c_str(), 0755);
    PreviewPlayer player(Search());
    EXPECT_EQ(player.Play(song_),
              (PlayProblem{PlayProblem::Kind::Failure,
                           "The synthesizer could not be started: " + bin_ + "/timidity"}));
    EXPECT_FALSE(player.IsPlaying());
}

// Play returns while the song plays; Stop ends it, and nothing is left, not even a zombie.
TEST_F(PreviewPlayerTest, PlaysWithoutBlockingAndStops) {
    FakeSynth("timidity", "exec sleep 30");
    PreviewPlayer player(Search());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(player.Play(song_), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    RecordedArgs();
    const pid_t pid = player.Pid();
    EXPECT_TRUE(player.IsPlaying());
    const auto stopping = std::chrono::steady_clock::now();
    player.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Pid(), -1);
    EXPECT_FALSE(ProcessExists(pid));
}

// A player that ignores SIGTERM is killed after the grace; the child it started dies with it.
TEST_F(PreviewPlayerTest, StopForcesAStubbornPlayerAndItsChildren) {
    FakeSynth("timidity", "trap '' TERM\nsleep 30 &\necho $! > '" + dir_ + "/grandchild'\nwait");
    PreviewPlayer player(Search());
    ASSERT_EQ(player.Play(song_), std::nullopt);
    RecordedArgs();
    for (auto until = std::chrono::steady_clock::now() + 10s;
         test::ReadFile(dir_ + "/grandchild").empty() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(5ms);
    const pid_t grandchild = std::stoi(test::ReadFile(dir_ + "/grandchild"));
    const pid_t pid = player.Pid();
    const auto stopping = std::chrono::steady_clock::now();
    player.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
    EXPECT_FALSE(ProcessExists(pid));
    // The grandchild is init's to reap; it must at least be dead.
    std::string state = ProcessState(grandchild);
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !state.empty() && state != "Z" && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(5ms);
        state = ProcessState(grandchild);
    }
    EXPECT_TRUE(state.empty() || state == "Z") << "grandchild state " << state;
}

// A second song stops the first; a song that ends by itself is reaped by IsPlaying.
TEST_F(PreviewPlayerTest, OneSongAtATimeAndFinishedPlayersAreReaped) {
    FakeSynth("timidity", "exec sleep 30");
    PreviewPlayer player(Search());
    ASSERT_EQ(player.Play(song_), std::nullopt);
    RecordedArgs();
    const pid_t first = player.Pid();
    std::filesystem::remove(Record());
    FakeSynth("timidity");  // the next one ends at once
    ASSERT_EQ(player.Play(song_), std::nullopt);
    EXPECT_FALSE(ProcessExists(first));
    RecordedArgs();
    const pid_t second = player.Pid();
    for (auto until = std::chrono::steady_clock::now() + 10s;
         player.IsPlaying() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(ProcessExists(second));
}

TEST_F(PreviewPlayerTest, TheSongStopsWithThePlayer) {
    FakeSynth("timidity", "exec sleep 30");
    pid_t pid;
    {
        PreviewPlayer player(Search());
        ASSERT_EQ(player.Play(song_), std::nullopt);
        RecordedArgs();
        pid = player.Pid();
    }
    EXPECT_FALSE(ProcessExists(pid));
}

// True once `fd` can be read, within `limit`.
bool ReadableWithin(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

// A synthesizer that cannot play ends with an error: Play has returned long before; its end
// descriptor tells it has ended, and Ended reaps it (nothing is left, not even a zombie) and
// says why in its own words. One that ends without an error simply played its song.
TEST_F(PreviewPlayerTest, APlayerThatFailsIsSaidWithItsOwnErrorLineWhenItEnds) {
    struct Ending {
        const char* script;
        std::optional<std::string> said;
    };
    const Ending endings[] = {
        {"echo 'ALSA lib confmisc.c:855:(parse_card) cannot find card '\\''0'\\' >&2\n"
         "echo 'fluidsynth: error: Failed to open the \"default\" audio device' >&2\n"
         "echo 'Failed to create the audio driver. Giving up.' >&2\nexit 1",
         "The synthesizer stopped: fluidsynth: error: Failed to open the \"default\" audio device"},
        // The song's path in the line, with a control character in a folder's name.
        {"printf 'timidity: error: cannot read /songs/a\\033[2Jb/Song.mid\\n' >&2\nexit 1",
         "The synthesizer stopped: timidity: error: cannot read /songs/a\\x1b[2Jb/Song.mid"},
        {"exit 3", "The synthesizer stopped: exit status 3"},
        {"echo 'Playing Song.mid' >&2", ""},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.script);
        std::filesystem::remove(Record());
        FakeSynth("timidity", ending.script);
        PreviewPlayer player(Search());
        ASSERT_EQ(player.Play(song_), std::nullopt);
        const pid_t pid = player.Pid();
        ASSERT_TRUE(ReadableWithin(player.EndFd(), 10s)) << "the end was never told";
        EXPECT_EQ(player.Ended(), ending.said);
        EXPECT_FALSE(ProcessExists(pid)) << "the player was not reaped";
        EXPECT_EQ(player.Pid(), -1);
        EXPECT_EQ(player.EndFd(), -1);
        EXPECT_EQ(player.Ended(), std::nullopt) << "said twice";
    }
}

TEST_F(PreviewPlayerTest, APlayerThatPlaysHasNotEnded) {
    FakeSynth("timidity", "exec sleep 30");
    PreviewPlayer player(Search());
    EXPECT_EQ(player.Ended(), std::nullopt);
    ASSERT_EQ(player.Play(song_), std::nullopt);
    RecordedArgs();
    EXPECT_FALSE(ReadableWithin(player.EndFd(), 50ms));
    EXPECT_EQ(player.Ended(), std::nullopt);
    EXPECT_TRUE(player.IsPlaying());
}

// The reason is the player's own error line, else its last (its fatal one), never the sound
// libraries' lines around it.
TEST(PlayerReasonTest, ThePlayersOwnErrorLineElseItsLast) {
    const std::pair<std::string, std::string> table[] = {
        {"ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
         "ALSA lib conf.c:5180:(_snd_config_evaluate) function snd_func_card_inum returned "
         "error: No such file or directory\n"
         "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
         "fluidsynth: error: Failed to open the \"default\" audio device\n"
         "Failed to create the audio driver. Giving up.\n",
         "fluidsynth: error: Failed to open the \"default\" audio device"},
        {"jack_client_new: deprecated\n"
         "Cannot connect to server socket err = No such file or directory\n"
         "Cannot connect to server request channel\n"
         "jack server is not running or cannot be started\n"
         "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock\n"
         "Couldn't open output device\r\n",
         "Couldn't open output device"},
        // timidity 2.14.0 without its sound font and without a sound device, as it printed here.
        {"/etc/timidity/fluidr3_gm.cfg: No such file or directory\n"
         "jack_client_new: deprecated\n"
         "Cannot connect to server socket err = No such file or directory\n"
         "Cannot connect to server request channel\n"
         "jack server is not running or cannot be started\n"
         "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock\n"
         "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock\n"
         "Couldn't open output device\n",
         "Couldn't open output device"},
        {"\n  \nfluidsynth: error: fluid_is_soundfont(): expected RIFF chunk id\n",
         "fluidsynth: error: fluid_is_soundfont(): expected RIFF chunk id"},
        {"ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n",
         "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default"},
        {"", ""},
    };
    for (const auto& [errors, reason] : table) EXPECT_EQ(PlayerReason(errors), reason) << errors;
}

TEST_F(PreviewPlayerTest, NothingToPlayLeavesTheSongPlaying) {
    FakeSynth("timidity", "exec sleep 30");
    test::WriteFile(songs_ + "/Dump.syx", "\xF0\xF7");
    PreviewPlayer player(Search());
    ASSERT_EQ(player.Play(song_), std::nullopt);
    const pid_t pid = player.Pid();
    EXPECT_EQ(player.Play(songs_ + "/Dump.syx"),
              Advice("There is no song to play in " + songs_ + "/Dump.syx"));
    EXPECT_EQ(player.Play(songs_ + "/gone.mid"),
              Advice("There is no song to play in " + songs_ + "/gone.mid"));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Pid(), pid);
}

// However the program ends, its player ends: killed outright, the kernel kills the player;
// ended by a terminal's or a logout's signal, the player's whole group ends first.
struct Ending {
    const char* name;
    int signal;
    bool groupEnds;  // the player's own children end too
};
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class PlayerEndsWithTheProgram : public PreviewPlayerTest,
                                 public ::testing::WithParamInterface<Ending> {};

TEST_P(PlayerEndsWithTheProgram, HoweverItEnds) {
    const Ending& ending = GetParam();
    FakeSynth("timidity", "sleep 30 &\necho $! > '" + dir_ + "/grandchild.tmp'\nmv '" + dir_ +
                              "/grandchild.tmp' '" + dir_ + "/grandchild'\nwait");
    const std::string pidFile = dir_ + "/player";
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The program: plays, says which process plays, and waits to be ended.
        EndChildrenOnTerminationSignals();
        PreviewPlayer player(Search());
        if (player.Play(song_))
            ::_exit(2);
        test::WriteFile(pidFile + ".tmp", std::to_string(player.Pid()));
        std::filesystem::rename(pidFile + ".tmp", pidFile);
        for (;;) ::pause();
    }
    auto waitFor = [](const std::string& file) {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             !test::FileExists(file) && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(5ms);
        return test::FileExists(file) ? std::stoi(test::ReadFile(file)) : -1;
    };
    const pid_t playerPid = waitFor(pidFile);
    const pid_t grandchild = waitFor(dir_ + "/grandchild");
    ASSERT_GT(playerPid, 0);
    ASSERT_GT(grandchild, 0);
    ::kill(program, ending.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal)
        << "the program ended by its signal";
    auto ends = [](pid_t pid) {
        std::string state = ProcessState(pid);
        for (auto until = std::chrono::steady_clock::now() + 10s;
             !state.empty() && state != "Z" && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(5ms);
            state = ProcessState(pid);
        }
        return state.empty() || state == "Z";
    };
    EXPECT_TRUE(ends(playerPid)) << "the player outlived the program";
    if (ending.groupEnds) {
        EXPECT_TRUE(ends(grandchild)) << "the player's own child outlived the program";
    }
    ::kill(grandchild, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Endings, PlayerEndsWithTheProgram,
                         ::testing::Values(Ending{"ctrl_c", SIGINT, true},
                                           Ending{"terminal_closed", SIGHUP, true},
                                           Ending{"logout", SIGTERM, true},
                                           Ending{"killed", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
