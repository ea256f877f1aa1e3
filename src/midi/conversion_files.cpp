#include "midi/conversion_files.h"

#include <cstdio>

#include "midi/temp_name.h"
#include "platform/fs.h"
#include "ui/message_box.h"

namespace {

// The streams are read and written one byte at a time; a larger buffer than stdio's default
// keeps the system calls few.
// The buffers live for the whole program, like the set itself.
constexpr std::size_t kStreamBuffer = 64 * 1024;
char g_buffers[4][kStreamBuffer];

void Buffer(std::FILE* stream, int slot) {
    std::setvbuf(stream, g_buffers[slot], _IOFBF, kStreamBuffer);
}

void Close(std::FILE*& stream) {
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

void Remove(std::optional<std::string>& name) {
    if (name)
        platform::DeleteFile(*name);
    name.reset();
}

}  // namespace

ConversionFiles& TheConversionFiles() {
    static ConversionFiles files;
    return files;
}

bool BeginConversion(const std::string& sourcePath, const std::string& destinationPath,
                     const std::string& module, const ui::Dialog* owner) {
    ConversionFiles& f = TheConversionFiles();
    f.destinationPath = destinationPath;
    f.source = platform::OpenFile(sourcePath, "rb");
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

    // Created new ("x"): a file or link that appeared under the name since it was made is
    // never opened, so nothing outside the program can redirect a work file. A name whose
    // file we did not create is not ours to delete.
    f.workA = platform::OpenFile(*f.workNameA, "w+bx");
    if (!f.workA)
        f.workNameA.reset();
    f.workB = platform::OpenFile(*f.workNameB, "w+bx");
    if (!f.workB)
        f.workNameB.reset();

    if (!f.source || !f.destination || !f.workA || !f.workB) {
        std::fputs("Failed to open a file.\n", stdout);
        EndConversion(false);
        return false;
    }
    Buffer(f.source, 0);
    Buffer(f.destination, 1);
    Buffer(f.workA, 2);
    Buffer(f.workB, 3);
    return true;
}

void EndConversion(bool keepDestination) {
    ConversionFiles& f = TheConversionFiles();
    Close(f.source);
    Close(f.workA);
    Close(f.workB);
    Remove(f.workNameA);
    Remove(f.workNameB);
    Close(f.destination);
    if (!keepDestination && !f.destinationPath.empty())
        platform::DeleteFile(f.destinationPath);
    f.destinationPath.clear();
}
