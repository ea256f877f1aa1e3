// Speed of the two conversions on 1 MiB sources, against reading and writing the same bytes
// once, measured in the same run:
//   ReadAndWriteSong/Dump  the source read whole and written once as a new file, as a
//                          conversion does with its bytes: the floor that no parsing reaches;
//   Type1ToType0           the conversion of a 16-track song, file to file;
//   MergeInMemory/N        the same bytes in N tracks (2 to 128), converted in memory by the
//                          one-pass merge: its cost does not grow with the track count;
//   PairwiseInMemory/N     the same by the pairwise merge, which re-reads all merged so far on
//                          every pass;
//   DamagedInMemory/N      MergeInMemory/N's song cut inside its last End of Track, merged in
//                          one pass as the pairwise merge would merge it: a damaged song costs
//                          what its whole twin does, and little more;
//   ManyTracks             65,535 one-note tracks, in memory;
//   ManyTracksDamaged      the same cut inside its last End of Track;
//   ManyTracksLate         the same, the last track holding before its note 17 text events of
//                          2^28 - 1 ticks each, more than a pass of the pairwise merge keeps
//                          from one written event to the next: the merge models its wrap;
//   LateLongSong           a song of 128 tracks whose first holds 2^20 + 2^16 notes 2^28 - 1
//                          ticks apart (8 MB), its time going past 2^48 ticks;
//   DamageReport           the damage description of the 16-track song, which an add and the
//                          convert command make of every song beside its conversion;
//   SysexToMidi            the conversion of a bulk dump, file to file;
//   ReadAndWriteOneTrack   a format 1 file of one 4 MiB track read whole and written once;
//   OneTrack               the same file converted and its damage described, as the convert
//                          command does: nothing to merge, so it should cost what the copy does.
// Bytes per second are of the source file in every case, so the figures compare directly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/conversion_files.h"
#include "midi/damage_report.h"
#include "platform/new_file.h"
#include "support/midi_builder.h"
#include "support/temp_dir.h"

namespace {

constexpr int kTracks = 16;
constexpr std::size_t kTargetSize = 1 << 20;
constexpr std::size_t kOneTrackSize = 4 << 20;

using midi_test::Append;
using midi_test::Be32;
using midi_test::Bytes;
using midi_test::Vlq;

// A song as a sequencer writes it: per track a name, a program, then notes on and off under
// running status with a controller now and then, all tracks playing together.
Bytes MakeSong(int tracks = kTracks, std::size_t size = kTargetSize) {
    std::mt19937 rng(42);
    Bytes file = {'M',  'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<unsigned char>(tracks),
                  0x01, 0xE0};
    const std::size_t perTrack = size / static_cast<std::size_t>(tracks) - 16;
    for (int t = 0; t < tracks; ++t) {
        Bytes body;
        const std::string name = "Track " + std::to_string(t + 1);
        body.insert(body.end(), {0x00, 0xFF, 0x03, static_cast<unsigned char>(name.size())});
        body.insert(body.end(), name.begin(), name.end());
        const unsigned char ch = static_cast<unsigned char>(t % 16);
        body.insert(body.end(), {0x00, static_cast<unsigned char>(0xC0 | ch), 0x10});
        body.insert(body.end(), {0x00, static_cast<unsigned char>(0x90 | ch), 60, 100});
        while (body.size() < perTrack) {
            if (rng() % 16 == 0) {
                Append(body, Vlq(0));
                body.insert(body.end(), {static_cast<unsigned char>(0xB0 | ch), 1,
                                         static_cast<unsigned char>(rng() % 128)});
                Append(body, Vlq(0));
                body.push_back(static_cast<unsigned char>(0x90 | ch));
                body.insert(body.end(), {static_cast<unsigned char>(36 + rng() % 48), 100});
                continue;
            }
            Append(body, Vlq(static_cast<std::uint32_t>(rng() % 4) * 60));
            body.insert(body.end(), {static_cast<unsigned char>(36 + rng() % 48),
                                     static_cast<unsigned char>(rng() % 2 ? 90 : 0)});
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        Append(file, Be32(static_cast<std::uint32_t>(body.size())));
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

// A bulk dump: messages of 256 bytes between 0xF0 and 0xF7.
Bytes MakeDump() {
    Bytes dump;
    while (dump.size() + 258 <= kTargetSize) {
        dump.push_back(0xF0);
        for (int i = 0; i < 256; ++i) dump.push_back(static_cast<unsigned char>(i & 0x7F));
        dump.push_back(0xF7);
    }
    return dump;
}

class Files {
  public:
    Files() {
        midi_test::WriteFileBytes(Song(), MakeSong());
        midi_test::WriteFileBytes(Dump(), MakeDump());
        midi_test::WriteFileBytes(OneTrack(), MakeSong(1, kOneTrackSize));
    }
    std::string Song() const { return dir_ / "song.mid"; }
    std::string Dump() const { return dir_ / "dump.syx"; }
    std::string OneTrack() const { return dir_ / "one.mid"; }
    std::string Out() const { return dir_ / "out.mid"; }
    std::int64_t Size(const std::string& p) const {
        return static_cast<std::int64_t>(std::filesystem::file_size(p));
    }

  private:
    test::TempDir dir_{"sorvane-bench"};
};

const Files& TheFiles() {
    static Files files;
    return files;
}

// What a conversion costs at the least: the source read whole, its bytes written once as a
// new file beside the destination.
void ReadAndWrite(benchmark::State& state, const std::string& source) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        std::vector<unsigned char> bytes;
        std::filesystem::remove(f.Out());
        if (midi::ReadSourceFile(source, bytes) != midi::SourceRead::Read ||
            !platform::WriteFileNoOverwrite(f.Out(), bytes.data(), bytes.size()))
            state.SkipWithError("cannot read or write");
    }
    state.SetBytesProcessed(state.iterations() * f.Size(source));
}

void BM_ReadAndWriteSong(benchmark::State& state) {
    ReadAndWrite(state, TheFiles().Song());
}
void BM_ReadAndWriteDump(benchmark::State& state) {
    ReadAndWrite(state, TheFiles().Dump());
}
void BM_ReadAndWriteOneTrack(benchmark::State& state) {
    ReadAndWrite(state, TheFiles().OneTrack());
}

// A conversion from file to file, as an add runs it.
template <typename Convert>
void FileToFile(benchmark::State& state, const std::string& source, Convert convert) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        if (convert(source, f.Out()) != 1)
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(state.iterations() * f.Size(source));
}

void BM_Type1ToType0(benchmark::State& state) {
    FileToFile(state, TheFiles().Song(), [](const std::string& in, const std::string& out) {
        return midi::ConvertType1ToType0(in, out);
    });
}

void InMemory(benchmark::State& state, const Bytes& song, midi::MergeMethod method) {
    std::vector<unsigned char> out;
    for (auto _ : state) {
        if (midi::ConvertType1ToType0(song, out, {}, method) != 1)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(song.size()));
}

void BM_MergeInMemory(benchmark::State& state) {
    InMemory(state, MakeSong(static_cast<int>(state.range(0))), midi::MergeMethod::OnePass);
}
void BM_PairwiseInMemory(benchmark::State& state) {
    InMemory(state, MakeSong(static_cast<int>(state.range(0))), midi::MergeMethod::Pairwise);
}

// The song without its last two bytes: the last track's End of Track is cut, and its chunk
// runs past the end of the file.
Bytes Damaged(Bytes song) {
    song.resize(song.size() - 2);
    return song;
}

void BM_DamagedInMemory(benchmark::State& state) {
    InMemory(state, Damaged(MakeSong(static_cast<int>(state.range(0)))),
             midi::MergeMethod::OnePass);
}

Bytes MakeManyTracks() {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0xFF, 0xFF, 0x01, 0xE0};
    for (int t = 0; t < 65535; ++t) {
        const unsigned char ch = static_cast<unsigned char>(t % 16);
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, static_cast<unsigned char>(0x90 | ch),
                     60, 100, 0x00, 0xFF, 0x2F, 0x00});
    }
    return file;
}

void BM_ManyTracks(benchmark::State& state) {
    InMemory(state, MakeManyTracks(), midi::MergeMethod::OnePass);
}
void BM_ManyTracksDamaged(benchmark::State& state) {
    InMemory(state, Damaged(MakeManyTracks()), midi::MergeMethod::OnePass);
}

Bytes MakeManyTracksLate() {
    Bytes file = MakeManyTracks();
    // The last track: 17 texts of 2^28 - 1 ticks, then its note.
    Bytes body;
    for (int i = 0; i < 17; ++i)
        body.insert(body.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
    body.insert(body.end(), {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    file.resize(file.size() - 16);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Append(file, Be32(static_cast<std::uint32_t>(body.size())));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void BM_ManyTracksLate(benchmark::State& state) {
    InMemory(state, MakeManyTracksLate(), midi::MergeMethod::OnePass);
}

Bytes MakeLateLongSong() {
    constexpr int kTracksLate = 128;
    // (2^20 + 2^16) * (2^28 - 1) ticks: past 2^48.
    constexpr int kLateNotes = (1 << 20) + (1 << 16);
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracksLate, 0x01, 0xE0};
    Bytes body;
    for (int i = 0; i < kLateNotes; ++i)
        body.insert(body.end(),
                    {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, static_cast<unsigned char>(i & 0x7F)});
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Append(file, Be32(static_cast<std::uint32_t>(body.size())));
    file.insert(file.end(), body.begin(), body.end());
    for (int t = 1; t < kTracksLate; ++t)
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x91, 62, 100, 0x00, 0xFF, 0x2F, 0x00});
    return file;
}

void BM_LateLongSong(benchmark::State& state) {
    InMemory(state, MakeLateLongSong(), midi::MergeMethod::OnePass);
}

void BM_DamageReport(benchmark::State& state) {
    const Bytes song = MakeSong();
    for (auto _ : state) {
        midi::DamageReport report = midi::DescribeDamageOfBytes(song, false);
        if (report.damaged)
            state.SkipWithError("the song is whole");
        benchmark::DoNotOptimize(report.eventsKept);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(song.size()));
}

void BM_SysexToMidi(benchmark::State& state) {
    FileToFile(state, TheFiles().Dump(), [](const std::string& in, const std::string& out) {
        return midi::ConvertSysexToMidi(in, out);
    });
}

// As the convert command does it: read, converted in memory, its damage told, written.
void BM_OneTrack(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        std::vector<unsigned char> bytes;
        std::vector<unsigned char> head;
        std::span<const unsigned char> track;
        midi::ConversionFacts facts;
        std::filesystem::remove(f.Out());
        if (midi::ReadSourceFile(f.OneTrack(), bytes) != midi::SourceRead::Read ||
            midi::ConvertType1ToType0Parts(bytes, head, &track, {}, &facts) != 1 ||
            midi::DescribeDamageOfConverted(bytes, false, facts).damaged ||
            !platform::WriteFileNoOverwrite(f.Out(), {head, track}))
            state.SkipWithError("cannot convert");
    }
    state.SetBytesProcessed(state.iterations() * f.Size(f.OneTrack()));
}

}  // namespace

BENCHMARK(BM_ReadAndWriteSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1ToType0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeInMemory)->Arg(2)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairwiseInMemory)->Arg(2)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedInMemory)->Arg(2)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyTracksDamaged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyTracksLate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateLongSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamageReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysexToMidi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteOneTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTrack)->Unit(benchmark::kMillisecond);
