// Extracting a song database whose records all carry one name, against one whose records are
// named apart. Every song after the first of a shared name needs a numbered name ("Blues 2",
// "Blues 3", ...); the goal is a cost no larger than the distinct names', whose is that of
// making 65,535 files (the most a database holds) in one folder. BM_NameSharedName measures
// the naming alone.
//
// A Book of realistic songs (5 to 60 KB each) is extracted against `cp -r` of the same songs,
// and against writing their bytes as files in-process (BM_WriteSongFiles); its goal is at
// most twice `cp -r`, with a peak memory (BM_ExtractPeakMemory, "peak MB") that does not grow
// with the Book beyond one song.
//
//   build-test/bench/extract_bench --benchmark_filter=65535
//   TMPDIR=/dev/shm build-test/bench/extract_bench     (the files in memory)
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_songs.h"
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
            pdb::ExtractOutcome outcome = pdb::ExtractSongDatabase(path, "", to.Path());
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
        pdb::FreeSongNames names(folder.Path());
        for (int i = 0; i < state.range(0); ++i) names.Take(names.Free("Blues"));
        benchmark::DoNotOptimize(names.Free("Blues"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The size of the realistic song `i`: 5 to 60 KB.
std::size_t RealisticSize(int i) {
    return 5000 + static_cast<std::size_t>(i) * 7919 % 55000;
}

// A song database of `count` realistic songs of 5 to 60 KB, as a file, with the same songs as
// files in a folder beside it; made once per count for the whole run.
struct RealisticBook {
    test::TempDir root{"sorvane-bench"};
    std::string database = root / "Bench.pdb";
    std::string songs = root / "songs";
    std::uint64_t songBytes = 0;

    // Written a song at a time (each made twice, for its size and then for its bytes), so
    // that the benchmark itself stays small beside the extract whose peak memory it measures.
    explicit RealisticBook(int count) {
        ::mkdir(songs.c_str(), 0777);
        std::vector<std::string> names;
        std::vector<std::size_t> sizes;
        for (int i = 0; i < count; ++i) {
            names.push_back("Song " + std::to_string(i));
            sizes.push_back(bench::Song(RealisticSize(i), static_cast<unsigned>(i)).size());
        }
        std::FILE* out = std::fopen(database.c_str(), "wb");
        auto put = [&](const midi_test::Bytes& bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
        };
        put(pdb_test::HeaderBytes("Bench", 0, static_cast<std::uint16_t>(count)));
        std::uint32_t offset = 78 + 8 * static_cast<std::uint32_t>(count);
        for (int i = 0; i < count; ++i) {
            put(pdb_test::EntryBytes(offset, static_cast<std::uint32_t>(i)));
            offset += static_cast<std::uint32_t>(pdb_test::RecordHeaderBytes(names[i]).size() +
                                                 sizes[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < count; ++i) {
            const midi_test::Bytes song = bench::Song(RealisticSize(i), static_cast<unsigned>(i));
            put(pdb_test::RecordHeaderBytes(names[i]));
            put(song);
            midi_test::WriteFileBytes(songs + "/" + names[i] + ".mid", song);
            songBytes += song.size();
        }
        std::fclose(out);
    }
};

RealisticBook& BookOf(int count) {
    static std::map<int, std::unique_ptr<RealisticBook>> books;
    std::unique_ptr<RealisticBook>& book = books[count];
    if (!book)
        book = std::make_unique<RealisticBook>(count);
    return *book;
}

// `body(to)` into a new folder `to` on each iteration; making and removing it is not measured.
template <class Body>
void IntoNewFolders(benchmark::State& state, std::uint64_t bytes, Body body) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            test::TempDir to("sorvane-bench");
            state.ResumeTiming();
            if (!body(to.Path()))
                state.SkipWithError("it failed");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ExtractBook(benchmark::State& state) {
    RealisticBook& book = BookOf(static_cast<int>(state.range(0)));
    IntoNewFolders(state, book.songBytes, [&](const std::string& to) {
        return pdb::ExtractSongDatabase(book.database, "", to).Whole();
    });
}

void BM_CopySongsCpR(benchmark::State& state) {
    RealisticBook& book = BookOf(static_cast<int>(state.range(0)));
    IntoNewFolders(state, book.songBytes, [&](const std::string& to) {
        return bench::CopyTree(book.songs, to + "/songs");
    });
}

// The same songs read from the database already in memory and written as files: what any
// extract must do at the least.
void BM_WriteSongFiles(benchmark::State& state) {
    RealisticBook& book = BookOf(static_cast<int>(state.range(0)));
    std::vector<midi_test::Bytes> songs;
    for (int i = 0; i < state.range(0); ++i)
        songs.push_back(bench::Song(RealisticSize(i), static_cast<unsigned>(i)));
    IntoNewFolders(state, book.songBytes, [&](const std::string& to) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            std::FILE* out = std::fopen((to + "/Song " + std::to_string(i) + ".mid").c_str(), "wb");
            if (!out)
                return false;
            std::fwrite(songs[i].data(), 1, songs[i].size(), out);
            std::fclose(out);
        }
        return true;
    });
}

// The peak memory of `sorvane-tool extract` on the Book, the whole process's.
#ifdef SORVANE_TOOL_PATH
void BM_ExtractPeakMemory(benchmark::State& state) {
    RealisticBook& book = BookOf(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        test::TempDir to("sorvane-bench");
        peak = bench::PeakMemoryOfRun({SORVANE_TOOL_PATH, "extract", book.database, to.Path()});
        if (peak < 0)
            state.SkipWithError("the extract failed");
    }
    state.counters["peak MB"] = peak / 1e6;
    state.counters["songs MB"] = static_cast<double>(book.songBytes) / 1e6;
}
#endif

BENCHMARK(BM_ExtractBook)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopySongsCpR)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSongFiles)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef SORVANE_TOOL_PATH
BENCHMARK(BM_ExtractPeakMemory)->Arg(400)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_NameSharedName)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractSharedName)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractDistinctNames)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
