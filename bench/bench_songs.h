// What the benchmarks measure against: realistic songs, the copy of a folder by `cp -r`, and the
// peak memory of one run.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "support/midi_builder.h"

namespace bench {

inline void Put(std::vector<unsigned char>& out, std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) out.push_back(static_cast<unsigned char>(b));
}

// A format 0 song of about `size` bytes: notes with and without running status, with deltas
// of one and two bytes, a little SysEx and text now and then.
inline std::vector<unsigned char> Song(std::size_t size, unsigned seed) {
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

// `cp -r from to`: the floor a user compares a copy of songs with. False when cp failed.
inline bool CopyTree(const std::string& from, const std::string& to) {
    const std::string command = "cp -r '" + from + "' '" + to + "'";
    return std::system(command.c_str()) == 0;
}

// The peak memory in bytes of the program `argv[0]` run with `argv` to its end (with what this
// process holds when it starts it: keep it small); negative when it could not be run or did not
// exit with 0.
inline double PeakMemoryOfRun(const std::vector<std::string>& argv) {
    // The child counts the pages it shares with this process until it starts the program:
    // what this process no longer uses is given back first.
    ::malloc_trim(0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

}  // namespace bench
