/*
 * Keeps the paths of one scratch folder and moves a fuzz run's bytes in and out of it. SetUpFolder
 * has to come first, since the paths are empty strings until it fills them. A run then calls
 * WriteInput, converts between the two paths, and checks the result with ReadOutput and
 * NoWorkFilesLeft.
 */
#include "fuzz_files.h"

#include <dirent.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "midi/conversion_files.h"
#include "platform/read_file.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fuzz {
namespace {

// Made once by SetUpFolder; removed with all in it when the run exits.
std::optional<test::TempDir> g_dir;
test::ScopedEnv g_env;  // TMP in that folder, so that work files left behind show
std::string g_tmp;
std::string g_in;
std::string g_out;

}  // namespace

void SilenceStandardOutput() {
    if (!std::freopen("/dev/null", "w", stdout))
        Fail("cannot silence standard output");
}

void SetUpFolder() {
    // Memory-backed when the machine has it: every run creates and deletes four files.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    try {
        g_dir.emplace("sorvane-fuzz", base);
    } catch (const std::system_error&) {
        Fail("cannot make a folder");
    }
    g_tmp = *g_dir / "tmp";
    g_in = *g_dir / "input";
    g_out = *g_dir / "output";
    std::filesystem::create_directory(g_tmp);
    g_env.Set("TMP", g_tmp);
}

const std::string& InputPath() {
    return g_in;
}
const std::string& OutputPath() {
    return g_out;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(g_in.c_str(), "wb");
    // An empty input skips fwrite but still leaves an empty file; fclose is checked because
    // buffered bytes may fail to reach the file only then.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        Fail("cannot write the input");
    // Otherwise ReadOutput could take an earlier run's output for this one's. A missing file is no
    // error here.
    std::remove(g_out.c_str());
}

bool ReadOutput(std::vector<unsigned char>& bytes) {
    platform::FileBytes file = platform::ReadFileBytes(g_out, midi::kMaxConversionSource);
    if (file.result == platform::FileRead::CannotOpen)
        return false;
    if (file.result != platform::FileRead::Read)
        Fail("cannot read the output");
    bytes = std::move(file.bytes);
    return true;
}

bool NoWorkFilesLeft() {
    DIR* dir = ::opendir(g_tmp.c_str());
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        // Every folder lists these two entries, so they don't count as leftovers.
        if (name != "." && name != "..")
            empty = false;
    }
    ::closedir(dir);
    return empty;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Runs no static destructors, so g_dir does not remove the folder after a failure.
    std::abort();
}

}  // namespace fuzz
