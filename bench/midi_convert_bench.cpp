// Speed of the two conversions on 1 MiB sources, against plain byte copies through the same
// streams (the conversion file set), measured in the same run:
//   CopySourceToDestination  every source byte once, source to destination;
//   CopyMergePasses          the bytes a 16-track merge moves (first track to work A, then each
//                            pass A + next track to B), without looking at them;
//   Type1ToType0             the conversion itself.
// The copies go byte by byte (one read and one write call per byte, as a conversion that looks
// at every byte must), and again in blocks (CopyBytes) for the floor that no parsing reaches.
// Bytes per second are of the source file in every case, so the figures compare directly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/conversion_files.h"
#include "midi/stream.h"

namespace {

constexpr int kTracks = 16;

// One byte at a time through the streams.
long ByteCopy(long count, std::FILE* from, std::FILE* to) {
    long copied = 0;
    for (int c; copied < count && (c = getc_unlocked(from)) != EOF; ++copied) putc_unlocked(c, to);
    return copied;
}
using CopyFn = long (*)(long, std::FILE*, std::FILE*);
constexpr std::size_t kTargetSize = 1 << 20;

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

void PutVarLen(Bytes& b, std::uint32_t v) {
    unsigned char g[5];
    int n = 0;
    do {
        g[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) b.push_back(g[--n] | 0x80);
    b.push_back(g[0]);
}

// A song as a sequencer writes it: per track a name, a program, then notes on and off under
// running status with a controller now and then, all tracks playing together.
Bytes MakeSong() {
    std::mt19937 rng(42);
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks, 0x01, 0xE0};
    const std::size_t perTrack = kTargetSize / kTracks - 16;
    for (int t = 0; t < kTracks; ++t) {
        Bytes body;
        const std::string name = "Track " + std::to_string(t + 1);
        body.insert(body.end(), {0x00, 0xFF, 0x03, static_cast<unsigned char>(name.size())});
        body.insert(body.end(), name.begin(), name.end());
        const unsigned char ch = static_cast<unsigned char>(t);
        body.insert(body.end(), {0x00, static_cast<unsigned char>(0xC0 | ch), 0x10});
        body.insert(body.end(), {0x00, static_cast<unsigned char>(0x90 | ch), 60, 100});
        while (body.size() < perTrack) {
            if (rng() % 16 == 0) {
                PutVarLen(body, 0);
                body.insert(body.end(), {static_cast<unsigned char>(0xB0 | ch), 1,
                                         static_cast<unsigned char>(rng() % 128)});
                PutVarLen(body, 0);
                body.push_back(static_cast<unsigned char>(0x90 | ch));
                body.insert(body.end(), {static_cast<unsigned char>(36 + rng() % 48), 100});
                continue;
            }
            PutVarLen(body, static_cast<std::uint32_t>(rng() % 4) * 60);
            body.insert(body.end(), {static_cast<unsigned char>(36 + rng() % 48),
                                     static_cast<unsigned char>(rng() % 2 ? 90 : 0)});
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        Put32(file, static_cast<std::uint32_t>(body.size()));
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
        std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-bench-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_dir = pattern;
        Write(Song(), MakeSong());
        Write(Dump(), MakeDump());
    }
    ~Files() { std::filesystem::remove_all(m_dir); }
    std::string Song() const { return m_dir + "/song.mid"; }
    std::string Dump() const { return m_dir + "/dump.syx"; }
    std::string Out() const { return m_dir + "/out.mid"; }
    std::int64_t Size(const std::string& p) const {
        return static_cast<std::int64_t>(std::filesystem::file_size(p));
    }

  private:
    static void Write(const std::string& path, const Bytes& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string m_dir;
};

const Files& TheFiles() {
    static Files files;
    return files;
}

void CopySourceToDestination(benchmark::State& state, const std::string& source, CopyFn copy) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        if (!BeginConversion(source, f.Out(), "bench"))
            state.SkipWithError("cannot open the files");
        ConversionFiles& c = TheConversionFiles();
        copy(LONG_MAX, c.source, c.destination);
        EndConversion(true);
    }
    state.SetBytesProcessed(state.iterations() * f.Size(source));
}

void BM_CopySongToDestination(benchmark::State& state) {
    CopySourceToDestination(state, TheFiles().Song(), ByteCopy);
}
void BM_CopyDumpToDestination(benchmark::State& state) {
    CopySourceToDestination(state, TheFiles().Dump(), ByteCopy);
}
void BM_CopyDumpToDestinationInBlocks(benchmark::State& state) {
    CopySourceToDestination(state, TheFiles().Dump(), CopyBytes);
}

void CopyMergePasses(benchmark::State& state, CopyFn copy) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        if (!BeginConversion(f.Song(), f.Out(), "bench"))
            state.SkipWithError("cannot open the files");
        ConversionFiles& c = TheConversionFiles();
        std::FILE* a = c.workA;
        std::FILE* b = c.workB;
        copy(14, c.source, c.destination);
        // The first track to work A.
        copy(4, c.source, a);
        long accumulated = static_cast<long>(ReadBigEndian(c.source, 4, a));
        copy(accumulated, c.source, a);
        std::rewind(a);
        // Each pass: A's body and the next track's body to B, then B becomes A.
        for (int t = 1; t < kTracks; ++t) {
            copy(4, c.source, b);
            long length = static_cast<long>(ReadBigEndian(c.source, 4, b));
            ReadBigEndian(a, 4);
            ReadBigEndian(a, 4);
            copy(accumulated, a, b);
            copy(length, c.source, b);
            accumulated += length;
            std::rewind(a);
            std::rewind(b);
            std::swap(a, b);
        }
        ReadBigEndian(a, 4);
        ReadBigEndian(a, 4);
        copy(accumulated, a, c.destination);
        EndConversion(true);
    }
    state.SetBytesProcessed(state.iterations() * f.Size(f.Song()));
}

void BM_CopyMergePasses(benchmark::State& state) {
    CopyMergePasses(state, ByteCopy);
}
void BM_CopyMergePassesInBlocks(benchmark::State& state) {
    CopyMergePasses(state, CopyBytes);
}

void BM_Type1ToType0(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        if (ConvertType1ToType0(f.Song(), f.Out()) != 1)
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(state.iterations() * f.Size(f.Song()));
}

void BM_SysexToMidi(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        if (ConvertSysexToMidi(f.Dump(), f.Out()) != 1)
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(state.iterations() * f.Size(f.Dump()));
}

}  // namespace

BENCHMARK(BM_CopySongToDestination)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMergePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMergePassesInBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1ToType0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDumpToDestination)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDumpToDestinationInBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysexToMidi)->Unit(benchmark::kMillisecond);
