// sorvane-tool build BOOKDIR: builds a Book's two databases in its folder, as the Install
// button does before it asks for a Palm user, and says what it wrote. The folder's parent
// stands for the home directory; the songs go in the order the song list shows them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.h"
#include "pdb/build_book.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_order.h"
#include "platform/fs.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

int Fail(const std::string& reason) {
    return tool::Fail("build", reason);
}

constexpr tool::Operand kOperands[] = {
    {"BOOKDIR", "a Book's folder; the folder above it is taken as the home folder"},
};

// "Jazz.pdb: 12 records, 345678 bytes" from what is on disk now. Only the header and the
// record list are read: the records' bytes are not needed to count them.
void Report(const std::string& path) {
    platform::FileBytes head = platform::ReadFileHead(path, kPdbHeaderSize);
    if (head.result == platform::FileRead::CannotOpen) {
        std::printf("%s: missing\n", path.c_str());
        return;
    }
    if (head.bytes.size() == static_cast<std::size_t>(kPdbHeaderSize)) {
        const std::size_t count = DecodePdbHeader(head.bytes.data()).numRecords;
        head = platform::ReadFileHead(path, kPdbHeaderSize + count * kPdbRecordEntrySize);
    }
    const std::uint64_t fileSize = head.size;
    std::optional<PdbFile> file =
        ParsePdbIndex(head.bytes.data(), head.bytes.size(), fileSize, nullptr);
    std::printf("wrote %s: %zu record%s, %llu bytes\n", path.c_str(),
                file ? file->records.size() : 0, file && file->records.size() == 1 ? "" : "s",
                static_cast<unsigned long long>(fileSize));
}

}  // namespace

const tool::Syntax kBuildSyntax = {
    "build",
    "BOOKDIR",
    "build a Book's song and Big Chunks databases in its folder, as Install does",
    {},
    kOperands};

int RunBuildCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kBuildSyntax, argc, argv, &status);
    if (!args)
        return status;
    std::string folder = args->Operands()[0];
    if (!folder.starts_with('/')) {
        std::optional<std::string> cwd = platform::GetWorkingDir();
        if (!cwd)
            return Fail("cannot read the working directory");
        folder = platform::JoinPath(*cwd, folder);
    }
    // "a/../Jazz/" names the Book Jazz in the folder above it.
    folder = std::filesystem::path(folder).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!platform::IsDirectory(folder))
        return Fail(platform::Quoted(folder) + " is not a folder");
    const std::string book = platform::BaseName(folder);
    if (book.empty() || book == "." || book == "..")
        return Fail(platform::Quoted(folder) + " does not name a Book folder");
    // The folder is absolute, so it has a "/" before its last part.
    const std::size_t slash = folder.rfind('/');
    g_strHomeDir = folder.substr(0, slash == 0 ? 1 : slash);

    std::vector<std::string> songs = SongTitlesInListOrder(folder);
    if (!CheckInstallSongCount(songs.size()))
        return kExitFailed;
    // A failed build replaced nothing, so there is nothing new to report.
    if (BuildBookDatabases(book, songs) != BuildResult::Built)
        return kExitFailed;
    Report(SongDatabasePath(book));
    const std::vector<platform::DirEntry> chunks = ListMidFiles(ChunkFolder(book));
    if (!chunks.empty())
        std::printf("wrote %zu chunk files in %s\n", chunks.size(), ChunkFolder(book).c_str());
    Report(BigChunksDatabasePath(book));
    return kExitOk;
}
