// The one set of open files a conversion works on: its source, its destination and two work
// files. A conversion calls BeginConversion first and EndConversion exactly once on every way
// out; work files never survive it, and the destination survives only when kept.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace ui {
class Dialog;
}

struct ConversionFiles {
    std::FILE* source = nullptr;       // "rb"
    std::FILE* destination = nullptr;  // "wb", created or truncated
    std::FILE* workA = nullptr;        // read and write, created new
    std::FILE* workB = nullptr;
    std::optional<std::string> workNameA;
    std::optional<std::string> workNameB;
    std::string destinationPath;  // removed when the conversion fails
};

// The program-wide set; conversions never overlap.
ConversionFiles& TheConversionFiles();

// When the work files are created: at once, or the first time the conversion asks for one (a
// source that turns out not to be format 1, or a dump whose messages fit in memory, then
// creates none). Their names are made at once either way.
enum class WorkFiles { Now, OnDemand };

// Opens the set for a conversion by `module` ("1to0", "SysexToMidi"). On failure it has
// already told the user (a message box over `owner` when no work file can be named, the line
// "Failed to open a file." on standard output when a file cannot be opened), the set is empty
// again and the destination is gone.
bool BeginConversion(const std::string& sourcePath, const std::string& destinationPath,
                     const std::string& module, const ui::Dialog* owner = nullptr,
                     WorkFiles when = WorkFiles::Now);
// Work stream A or B, created now if the set was begun with WorkFiles::OnDemand and it is not
// yet; nullptr when it cannot be (the line "Failed to open a file." has then gone to standard
// output, and the conversion fails).
std::FILE* WorkStreamA();
std::FILE* WorkStreamB();
// Closes every open stream, deletes the work files and, unless `keepDestination`, the
// destination. Every slot is empty afterwards.
void EndConversion(bool keepDestination);
