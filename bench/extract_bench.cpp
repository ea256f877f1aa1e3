// Extracting a song database whose records all carry one name, against one whose records are
// named apart. Every song after the first of a shared name needs a numbered name ("Blues 2",
// "Blues 3", ...); the goal is a cost no larger than the distinct names', whose is that of
// making 65,535 files (the most a database holds) in one folder. BM_NameSharedName measures
// the naming alone.
//
//   build-test/bench/extract_bench --benchmark_filter=65535
//   TMPDIR=/dev/shm build-test/bench/extract_bench     (the files in memory)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdb/extract.h"
#include "pdb/free_song_names.h"
#include "support/midi_builder.h"
#include "support/pdb_builder.h"
#include "support/temp_dir.h"

namespace {

// A song database of `count` whole songs of 26 bytes (the header, one track, its End of Track)
// named by `nameOf`.
template <class NameOf>
std::vector<unsigned char> SongDatabase(int count, NameOf nameOf) {
    const midi_test::Bytes song =
        midi_test::MidiFile().Format(0).Add(midi_test::Track().EndOfTrack()).Build();
    std::vector<std::pair<std::string, midi_test::Bytes>> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) records.emplace_back(nameOf(i), song);
    return pdb_test::Database("Bench", records);
}

void Extract(benchmark::State& state, const std::vector<unsigned char>& database) {
    test::TempDir from("sorvane-bench");
    const std::string path = from / "Bench.pdb";
    midi_test::WriteFileBytes(path, database);
    for (auto _ : state) {
        state.PauseTiming();
        {
            test::TempDir to("sorvane-bench");
            state.ResumeTiming();
            ExtractOutcome outcome = ExtractSongDatabase(path, "", to.Path());
            benchmark::DoNotOptimize(outcome.written.data());
            state.PauseTiming();
            if (!outcome.Whole())
                state.SkipWithError("not every song came back");
        }  // removing the songs is not measured
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExtractSharedName(benchmark::State& state) {
    Extract(state, SongDatabase(static_cast<int>(state.range(0)),
                                [](int) { return std::string("Blues"); }));
}

void BM_ExtractDistinctNames(benchmark::State& state) {
    Extract(state, SongDatabase(static_cast<int>(state.range(0)),
                                [](int i) { return "Song " + std::to_string(i); }));
}

void BM_NameSharedName(benchmark::State& state) {
    test::TempDir folder("sorvane-bench");
    for (auto _ : state) {
        FreeSongNames names(folder.Path());
        for (int i = 0; i < state.range(0); ++i) names.Take(names.Free("Blues"));
        benchmark::DoNotOptimize(names.Free("Blues"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_NameSharedName)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractSharedName)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractDistinctNames)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
