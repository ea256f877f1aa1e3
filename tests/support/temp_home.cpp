/*
 * Makes a throwaway home folder for a test and points the program at it through SORVANE_HOME, with
 * plain file helpers beside it. The queue helpers build on ListNames: QueuedNames and QueuedPath
 * compare names after WithoutStamp has cut the install time out, so a test can expect fixed names
 * although each install stamps its own.
 */
#include "support/temp_home.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace test {

// root_ is the first member, so the folder exists before path_ and songs_ are built from it, and
// it is destroyed last.
TempHome::TempHome() : path_(root_ / "home"), songs_(root_ / "songs") {
    fs::create_directories(path_);
    fs::create_directories(songs_);
    home_.Set("SORVANE_HOME", path_);
    savedCwd_ = fs::current_path().string();
}

// The folder itself goes with root_, after the working directory has left it.
TempHome::~TempHome() {
    // The error code form is used because an exception leaving a destructor would end the program.
    std::error_code ec;
    fs::current_path(savedCwd_, ec);
}

void TempHome::WriteSettings(const std::string& book) const {
    WriteFile(*this / "loader.ini",
              "[Sorvane loader]\nCurrent Book Name=" + book + "\nCurrent Folder=" + songs_ + "\n");
}

void MakeDirs(const std::string& path) {
    fs::create_directories(path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    return fs::exists(path);
}

// A folder that is missing gives an empty list, not an exception.
std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The name without a ".sorvane-" and 14 digits before its extension.
std::string WithoutStamp(const std::string& name) {
    static const std::regex stamp(R"(^(.*)\.sorvane-[0-9]{14}(\.[^.]*)?$)");
    std::smatch m;
    return std::regex_match(name, m, stamp) ? m[1].str() + m[2].str() : name;
}

}  // namespace

std::vector<std::string> QueuedNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : ListNames(folder)) names.push_back(WithoutStamp(name));
    // Sorted again, as a stamp can change the order: the stamped copy of "A.zzz" sorts before
    // "A.txt", but "A.zzz" itself after it.
    std::sort(names.begin(), names.end());
    return names;
}

std::string QueuedPath(const std::string& folder, const std::string& base) {
    for (const std::string& name : ListNames(folder)) {
        // With several copies of one file the lowest stamp, the earliest install, is found first.
        if (name != base && WithoutStamp(name) == base)
            return folder + "/" + name;
    }
    return folder + "/" + base;
}

std::string WithoutStamps(const std::string& text) {
    static const std::regex stamp(R"(\.sorvane-[0-9]{14})");
    return std::regex_replace(text, stamp, "");
}

std::string DescribeTree(const std::string& folder) {
    std::string out = "files under " + folder + ":\n";
    std::error_code ec;
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), folder, ec).string();
        if (it->is_directory()) {
            lines.push_back("  " + rel + "/");
        } else {
            lines.push_back("  " + rel + " (" + std::to_string(it->file_size(ec)) + " bytes)");
        }
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace test
