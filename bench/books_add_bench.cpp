// Adding 400 songs to an empty Book through "Add -->", against reading and writing the same
// bytes once. The sources are a mix of format 0, format 1 and SysEx files of 5 to 100 KB; the
// add reads each once, converts it in memory and writes the song once, as a new file in the
// Book that takes its name when complete (a format 0 file is written there as it is).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "resources/resource.h"
#include "support/midi_builder.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace {

namespace fs = std::filesystem;
using midi_test::Bytes;
using midi_test::MidiFile;
using midi_test::Track;

// Three benchmarks run over one set of generated sources, which TheSources builds on its first
// call and keeps until the program ends. Its constructor writes the files into a temporary home
// and records their names and total size. The add benchmark drives the real dialog through a
// scripted host and empties the Book before each pass; the other two take the same names straight
// from the Songs folder. All three report that total per iteration, so their rates compare
// directly.
constexpr int kSongs = 400;

// A track of notes on one channel, about `bytes` long.
Track Notes(std::size_t bytes, int channel, std::mt19937& rng) {
    Track t;
    t.Program(0, 0xC0 | channel, static_cast<int>(rng() % 128));
    // Eight is an average: a delta below 128 takes one byte and a larger one two, so a note on
    // (three bytes plus delta) and its release (two plus delta) come to 7 to 9 bytes.
    for (std::size_t written = 0; written < bytes; written += 8) {
        int key = 36 + static_cast<int>(rng() % 48);
        t.Note(static_cast<std::uint32_t>(rng() % 200), 0x90 | channel, key, 100);
        // Velocity 0 ends the note. The event has no status byte of its own, so it must directly
        // follow the note on whose status it reuses.
        t.Running(static_cast<std::uint32_t>(rng() % 200), key, 0);
    }
    return t.EndOfTrack();
}

Bytes MakeSong(int i, std::mt19937& rng) {
    // The range is 5,120 to 102,399 bytes.
    std::size_t size = 5 * 1024 + rng() % (95 * 1024);
    switch (i % 3) {
        case 0:
            return MidiFile().Format(0).Add(Notes(size, 0, rng)).Build();
        case 1: {
            MidiFile f;
            f.Format(1).Add(Track().Tempo(0, 500000).Meta(0, 0x03, "Conductor").EndOfTrack());
            for (int ch = 0; ch < 3; ++ch) f.Add(Notes(size / 3, ch, rng));
            return f.Build();
        }
        default: {
            Bytes dump;
            while (dump.size() < size) {
                Bytes payload(250);
                // SysEx data bytes must stay below 128; a higher value would read as a status byte
                // and break the message.
                for (auto& b : payload) b = static_cast<unsigned char>(rng() % 128);
                midi_test::Append(dump, midi_test::SysexMessage(payload));
            }
            return dump;
        }
    }
}

struct Sources {
    test::TempHome home;
    std::string tmp;
    std::vector<std::string> names;
    std::uint64_t bytes = 0;

    Sources() {
        tmp = (fs::path(home.Songs()).parent_path() / "tmp").string();
        fs::create_directories(tmp);
        ::setenv("TMP", tmp.c_str(), 1);
        fs::create_directories(home / "Book1");
        test::WriteFile(home / "loader.ini",
                        "[Sorvane loader]\nCurrent Book Name=Book1\n"
                        "Current Folder=" +
                            home.Songs() + "\n");
        // The fixed seed gives the same songs on every run, so results can be compared between
        // runs.
        std::mt19937 rng(400);
        for (int i = 0; i < kSongs; ++i) {
            // The extension must follow the same i % 3 rule as MakeSong, because BM_ConvertOnly
            // picks its converter by it: i = 2 gives "Song 1002.syx", a dump.
            std::string name = "Song " + std::to_string(1000 + i) + (i % 3 == 2 ? ".syx" : ".mid");
            Bytes song = MakeSong(i, rng);
            midi_test::WriteFileBytes(home.Songs() + "/" + name, song);
            names.push_back(name);
            bytes += song.size();
        }
    }
    // Removes the entries but keeps the folder, which loader.ini names as the current Book.
    void EmptyBook() {
        for (const auto& e : fs::directory_iterator(home / "Book1")) fs::remove(e.path());
    }
};

Sources& TheSources() {
    static Sources sources;
    return sources;
}

void BM_AddFourHundredSongs(benchmark::State& state) {
    Sources& s = TheSources();
    test::ScriptedHost host;
    for (auto _ : state) {
        state.PauseTiming();
        s.EmptyBook();
        CMidiplayDlg dlg;
        // Set before the dialog opens and cleared only after it closes, so the global covers the
        // dialog's whole open life.
        g_pMainDlg = &dlg;
        host.Open(dlg);
        std::vector<int> all(kSongs);
        for (int i = 0; i < kSongs; ++i) all[i] = i;
        test::SelectItems(dlg, IDC_FILELIST, all);
        state.ResumeTiming();

        // The click is the work being measured; preparing and checking the batch happen while the
        // timer is paused.
        test::Click(dlg, IDC_ADD);

        state.PauseTiming();
        // A message box counts as failure too, even with a full list. SkipWithError does not leave
        // the loop body, so the dialog is still closed below.
        if (dlg.m_songList.Count() != kSongs || !host.Boxes().empty())
            state.SkipWithError("the batch did not add every song");
        host.Close(dlg);
        g_pMainDlg = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}

// The yardstick: every source read once and written once into a folder.
void BM_ReadAndWriteOnce(benchmark::State& state) {
    Sources& s = TheSources();
    std::string out = s.tmp + "/copy";
    fs::create_directories(out);
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        for (const std::string& name : s.names) {
            std::FILE* in = std::fopen((s.home.Songs() + "/" + name).c_str(), "rb");
            std::FILE* to = std::fopen((out + "/" + name).c_str(), "wb");
            std::size_t n;
            // A 100,000-byte song takes reads of 65,536 and 34,464 bytes, then a 0 that ends the
            // loop.
            while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
                std::fwrite(buffer.data(), 1, n, to);
            std::fclose(in);
            std::fclose(to);
        }
        // Clearing the copies untimed lets each pass create new files instead of overwriting old
        // ones.
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(out)) fs::remove(e.path());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}

// The conversions alone, file to file, each into one destination.
void BM_ConvertOnly(benchmark::State& state) {
    Sources& s = TheSources();
    std::string out = s.tmp + "/converted";
    for (auto _ : state) {
        for (const std::string& name : s.names) {
            std::string from = s.home.Songs() + "/" + name;
            if (name.ends_with(".syx")) {
                midi::ConvertSysexToMidi(from, out);
            } else {
                midi::ConvertType1ToType0(from, out);
            }
            // The destination is one reused path, removed so that each conversion starts without
            // an existing file.
            std::remove(out.c_str());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}

}  // namespace

// Wall-clock time is used because waiting on files does not show up in CPU time.
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddFourHundredSongs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndWriteOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
