#include "midi/conversion_files.h"

#include <cstdio>

#include "midi/temp_name.h"
#include "platform/fs.h"
#include "ui/message_box.h"

namespace {

// A larger buffer than stdio's default keeps the system calls few for whatever still goes
// through the streams' own buffers. The buffers live for the whole program, like the set.
constexpr std::size_t kStreamBuffer = 64 * 1024;
char g_buffers[4][kStreamBuffer];
constexpr int kSlotSource = 0;
constexpr int kSlotDestination = 1;
constexpr int kSlotA = 2;
constexpr int kSlotB = 3;

constexpr const char* kOpenFailed = "Failed to open a file.\n";

void Buffer(std::FILE* stream, int slot) {
    std::setvbuf(stream, g_buffers[slot], _IOFBF, kStreamBuffer);
}

void Close(std::FILE*& stream) {
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

// Closes a work file and deletes it; a name whose file was never created (or that we did not
// create) is not ours to delete.
void CloseWorkFile(std::FILE*& stream, std::optional<std::string>& name) {
    bool created = stream != nullptr;
    Close(stream);
    if (created && name)
        platform::DeleteFile(*name);
    name.reset();
}

// Creates a work file under its name. Created new ("x"): a file or link that appeared under
// the name since it was made is never opened, so nothing outside the program can redirect a
// work file.
std::FILE* OpenWorkFile(const std::optional<std::string>& name, int slot) {
    std::FILE* stream = name ? platform::OpenFile(*name, "w+bx") : nullptr;
    if (stream)
        Buffer(stream, slot);
    return stream;
}

std::FILE* WorkStream(std::FILE*& stream, const std::optional<std::string>& name, int slot) {
    if (!stream) {
        stream = OpenWorkFile(name, slot);
        if (!stream)
            std::fputs(kOpenFailed, stdout);
    }
    return stream;
}

}  // namespace

ConversionFiles& TheConversionFiles() {
    static ConversionFiles files;
    return files;
}

bool BeginConversion(const std::string& sourcePath, const std::string& destinationPath,
                     const std::string& module, const ui::Dialog* owner, WorkFiles when) {
    ConversionFiles& f = TheConversionFiles();
    f.destinationPath = destinationPath;
    // Only a regular file is a song: a FIFO or a device would never end, or never begin.
    f.source = platform::OpenRegularFile(sourcePath);
    f.destination = platform::OpenFile(destinationPath, "wb");
    // A destination we could not open is not ours: a failure must not delete what was there.
    if (!f.destination)
        f.destinationPath.clear();

    f.workNameA = MakeTempName();
    f.workNameB = MakeTempName();
    if (!f.workNameA || !f.workNameB) {
        ui::MessageBox("Failed to create temp files in module '" + module + "'", "ERROR",
                       ui::Buttons::Ok, ui::Icon::None, owner);
        EndConversion(false);
        return false;
    }

    bool workFilesOpen = true;
    if (when == WorkFiles::Now) {
        f.workA = OpenWorkFile(f.workNameA, kSlotA);
        f.workB = OpenWorkFile(f.workNameB, kSlotB);
        workFilesOpen = f.workA && f.workB;
    }
    if (!f.source || !f.destination || !workFilesOpen) {
        std::fputs(kOpenFailed, stdout);
        EndConversion(false);
        return false;
    }
    Buffer(f.source, kSlotSource);
    Buffer(f.destination, kSlotDestination);
    return true;
}

std::FILE* WorkStreamA() {
    ConversionFiles& f = TheConversionFiles();
    return WorkStream(f.workA, f.workNameA, kSlotA);
}

std::FILE* WorkStreamB() {
    ConversionFiles& f = TheConversionFiles();
    return WorkStream(f.workB, f.workNameB, kSlotB);
}

void EndConversion(bool keepDestination) {
    ConversionFiles& f = TheConversionFiles();
    Close(f.source);
    CloseWorkFile(f.workA, f.workNameA);
    CloseWorkFile(f.workB, f.workNameB);
    Close(f.destination);
    if (!keepDestination && !f.destinationPath.empty())
        platform::DeleteFile(f.destinationPath);
    f.destinationPath.clear();
}
