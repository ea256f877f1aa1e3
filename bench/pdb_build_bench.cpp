// Building a full Book's databases against the floor of reading and writing its songs once.
//
// The Book holds 400 songs: 395 of about 30 KB and five of 1 to 2 MB that must be split. The
// goal is a build at most 1.5 times as costly as BM_ReadAndWriteOnce, which reads every song
// and writes its bytes to one file in 8192-byte blocks.
//
// The Book of split songs holds twelve of 1 to 2.3 MB (about 400 chunk files); the goal is a
// build at most twice as costly as BM_CopySplitBook, `cp -r` of its songs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_songs.h"
#include "pdb/build_book.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/folder_listing.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBook = "Bench";

// The Book, made once for the whole run under a temporary home.
struct BenchBook {
    test::TempDir root{"sorvane-bench"};
    std::string home = root.Path();
    test::ScopedEnv tmp;  // TMP in the home: the build's temporary files
    std::string folder;
    std::vector<std::string> order;
    std::uint64_t songBytes = 0;

    BenchBook() {
        folder = home + "/" + kBook;
        fs::create_directories(folder);
        fs::create_directories(home + "/tmp");
        tmp.Set("TMP", home + "/tmp");
        g_strHomeDir = home;
        for (int i = 0; i < 400; ++i) {
            bool large = i % 80 == 7;  // five of them
            std::size_t size = large ? 1000000 + static_cast<std::size_t>(i) * 2500
                                     : 28000 + static_cast<std::size_t>(i % 17) * 250;
            std::vector<unsigned char> song = bench::Song(size, static_cast<unsigned>(i));
            char name[32];
            std::snprintf(name, sizeof name, "Song %03d.mid", i);
            midi_test::WriteFileBytes(folder + "/" + name, song);
            songBytes += song.size();
        }
        order = pdb::SongTitlesInListOrder(folder);
    }
};

BenchBook& Book() {
    static BenchBook book;
    return book;
}

constexpr const char* kSplitBook = "Split";

// The Book of split songs, made once for the whole run beside the other.
struct SplitBook {
    std::string folder;
    std::vector<std::string> order;
    std::uint64_t songBytes = 0;

    SplitBook() {
        folder = Book().home + "/" + kSplitBook;
        fs::create_directories(folder);
        for (int i = 0; i < 12; ++i) {
            const std::size_t size = 1000000 + static_cast<std::size_t>(i) * 118000;
            std::vector<unsigned char> song = bench::Song(size, 1000u + static_cast<unsigned>(i));
            char name[32];
            std::snprintf(name, sizeof name, "Long %02d.mid", i);
            midi_test::WriteFileBytes(folder + "/" + name, song);
            songBytes += song.size();
        }
        order = pdb::SongTitlesInListOrder(folder);
    }
};

SplitBook& Split() {
    static SplitBook book;
    return book;
}

void BM_BuildSplitBook(benchmark::State& state) {
    SplitBook& book = Split();
    for (auto _ : state) {
        if (pdb::BuildBookDatabases(workspace::BookPlaces::Of(Book().home, kSplitBook), book.order) != pdb::BuildResult::Built) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.songBytes));
    state.counters["chunk files"] =
        static_cast<double>(pdb::ListMidFiles(workspace::BookPlaces::Of(Book().home, kSplitBook).chunkFolder).size());
}
BENCHMARK(BM_BuildSplitBook)->Unit(benchmark::kMillisecond)->UseRealTime();

// The split songs copied by `cp -r` into a new folder (its removal is not measured).
void BM_CopySplitBook(benchmark::State& state) {
    SplitBook& book = Split();
    for (auto _ : state) {
        state.PauseTiming();
        {
            test::TempDir to("sorvane-bench");
            state.ResumeTiming();
            if (!bench::CopyTree(book.folder, to / "copy"))
                state.SkipWithError("cp failed");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.songBytes));
}
BENCHMARK(BM_CopySplitBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildBookDatabases(benchmark::State& state) {
    BenchBook& book = Book();
    for (auto _ : state) {
        if (pdb::BuildBookDatabases(workspace::BookPlaces::Of(book.home, kBook), book.order) != pdb::BuildResult::Built) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.songBytes));
    state.counters["chunk files"] =
        static_cast<double>(pdb::ListMidFiles(workspace::BookPlaces::Of(book.home, kBook).chunkFolder).size());
}
BENCHMARK(BM_BuildBookDatabases)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndWriteOnce(benchmark::State& state) {
    BenchBook& book = Book();
    std::string out = book.home + "/copy.bin";
    std::vector<platform::DirEntry> songs = pdb::ListMidFiles(book.folder);
    for (auto _ : state) {
        std::FILE* to = std::fopen(out.c_str(), "wb");
        unsigned char block[8192];
        for (const platform::DirEntry& e : songs) {
            std::FILE* from = std::fopen((book.folder + "/" + e.name).c_str(), "rb");
            std::size_t n;
            while ((n = std::fread(block, 1, sizeof block, from)) > 0) std::fwrite(block, 1, n, to);
            std::fclose(from);
        }
        std::fclose(to);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.songBytes));
}
BENCHMARK(BM_ReadAndWriteOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
