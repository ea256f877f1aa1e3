// Building a full Book's databases against the floor of reading and writing its songs once.
//
// The Book holds 400 songs: 395 of about 30 KB and five of 1 to 2 MB that must be split. The
// goal is a build at most 1.5 times as costly as BM_ReadAndWriteOnce, which reads every song
// and writes its bytes to one file in 8192-byte blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pdb/build_book.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/folder_listing.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "workspace/globals.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBook = "Bench";

void Put(std::vector<unsigned char>& out, std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) out.push_back(static_cast<unsigned char>(b));
}

// A format 0 song of about `size` bytes: notes with and without running status, with deltas
// of one and two bytes, a little SysEx and text now and then.
std::vector<unsigned char> Song(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    auto rng = [&engine] { return static_cast<unsigned>(engine()); };
    std::vector<unsigned char> body;
    body.reserve(size);
    Put(body, {0x00, 0x90, 0x3C, 0x64});  // running status needs a status byte first
    while (body.size() + 30 < size) {
        unsigned kind = rng() % 64;
        unsigned delta = rng() % 8 == 0 ? 200 + rng() % 1000 : rng() % 100;
        midi_test::Append(body, midi_test::Vlq(delta));
        if (kind == 0) {
            Put(body, {0xF0, 0x06, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7});
        } else if (kind == 1) {
            Put(body, {0xFF, 0x01, 0x05, 'v', 'e', 'r', 's', 'e'});
        } else if (kind < 24) {
            Put(body, {rng() % 128, rng() % 128});  // running status
        } else {
            Put(body, {0x90 | (rng() % 16), rng() % 128, rng() % 128});
        }
    }
    Put(body, {0x00, 0xFF, 0x2F, 0x00});
    std::vector<unsigned char> song;
    Put(song, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'});
    midi_test::Append(song, midi_test::Be32(static_cast<std::uint32_t>(body.size())));
    song.insert(song.end(), body.begin(), body.end());
    return song;
}

// The Book, made once for the whole run under a temporary home.
struct BenchBook {
    test::TempDir root{"sorvane-bench"};
    std::string home = root.Path();
    test::ScopedEnv tmp;  // TMP in the home: the build's temporary files
    std::string folder;
    workspace::BookPlaces places;
    std::vector<std::string> order;
    std::uint64_t songBytes = 0;

    BenchBook() {
        places = workspace::BookPlaces::Of(home, kBook);
        folder = places.folder;
        fs::create_directories(folder);
        fs::create_directories(home + "/tmp");
        tmp.Set("TMP", home + "/tmp");
        for (int i = 0; i < 400; ++i) {
            bool large = i % 80 == 7;  // five of them
            std::size_t size = large ? 1000000 + static_cast<std::size_t>(i) * 2500
                                     : 28000 + static_cast<std::size_t>(i % 17) * 250;
            std::vector<unsigned char> song = Song(size, static_cast<unsigned>(i));
            char name[32];
            std::snprintf(name, sizeof name, "Song %03d.mid", i);
            midi_test::WriteFileBytes(folder + "/" + name, song);
            songBytes += song.size();
        }
        order = SongTitlesInListOrder(folder);
    }
};

BenchBook& Book() {
    static BenchBook book;
    return book;
}

void BM_BuildBookDatabases(benchmark::State& state) {
    BenchBook& book = Book();
    for (auto _ : state) {
        if (BuildBookDatabases(book.places, book.order) != BuildResult::Built) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.songBytes));
    state.counters["chunk files"] =
        static_cast<double>(ListMidFiles(book.places.chunkFolder).size());
}
BENCHMARK(BM_BuildBookDatabases)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndWriteOnce(benchmark::State& state) {
    BenchBook& book = Book();
    std::string out = book.home + "/copy.bin";
    std::vector<platform::DirEntry> songs = ListMidFiles(book.folder);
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
