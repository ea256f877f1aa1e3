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
#include "pdb/pdb_format.h"
#include "support/midi_builder.h"
#include "support/temp_dir.h"

namespace {

// A whole song of 26 bytes: the header, one track, its End of Track.
std::vector<unsigned char> TinySong() {
    return midi_test::Cat({midi_test::Ascii("MThd"),
                           midi_test::Be32(6),
                           midi_test::Be16(0),
                           midi_test::Be16(1),
                           midi_test::Be16(96),
                           midi_test::Ascii("MTrk"),
                           midi_test::Be32(4),
                           {0x00, 0xFF, 0x2F, 0x00}});
}

// A song database of `count` tiny songs named by `nameOf`.
template <class NameOf>
std::vector<unsigned char> SongDatabase(int count, NameOf nameOf) {
    const auto records = static_cast<std::uint16_t>(count);
    PdbHeaderBytes header = EncodePdbHeader(MakeSongPdbHeader("Bench", 0, records));
    std::vector<unsigned char> list;
    std::vector<unsigned char> data;
    const std::uint32_t first = kPdbRecordListOffset + kPdbRecordEntrySize * std::uint32_t{records};
    const std::vector<unsigned char> song = TinySong();
    for (int i = 0; i < count; ++i) {
        PdbRecordEntry entry;
        entry.offset = first + static_cast<std::uint32_t>(data.size());
        entry.uniqueId = static_cast<std::uint32_t>(i);
        PdbRecordEntryBytes entryBytes = EncodePdbRecordEntry(entry);
        list.insert(list.end(), entryBytes.begin(), entryBytes.end());
        const std::string name = nameOf(i);
        midi_test::Append(data, midi_test::Ascii("PMrc"));
        data.push_back(static_cast<unsigned char>(name.size() + 1 + kMidiRecordFixedSize));
        data.push_back(0);
        midi_test::Append(data, midi_test::Ascii(name));
        data.push_back(0);
        midi_test::Append(data, song);
    }
    return midi_test::Cat({{header.begin(), header.end()}, list, data});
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
