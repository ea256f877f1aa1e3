// sorvane-tool build BOOKDIR: builds a Book's two databases in its folder, as the Install
// button does before it asks for a Palm user, and says what it wrote. The folder's parent
// stands for the home directory; the songs go in the order the song list shows them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdb/build_book.h"
#include "pdb/database_bytes.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_order.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "workspace/book_places.h"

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
    std::optional<pdb::DatabaseBytes> bytes = pdb::DatabaseBytes::OpenFile(path, nullptr);
    if (!bytes) {
        std::printf("%s: missing\n", path.c_str());
        return;
    }
    const std::uint64_t fileSize = bytes->Size();
    std::optional<pdb::PdbFile> file = pdb::ReadPdbIndex(*bytes, nullptr);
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
    const workspace::BookPlaces book = workspace::BookPlaces::OfFolder(folder);
    if (!platform::IsDirectory(book.folder))
        return Fail(platform::Quoted(book.folder) + " is not a folder");
    if (book.name.empty())
        return Fail(platform::Quoted(book.folder) + " does not name a Book folder");

    std::vector<std::string> songs = pdb::SongTitlesInListOrder(book.folder);
    if (!pdb::CheckInstallSongCount(songs.size()))
        return kExitFailed;
    // A failed build replaced nothing, so there is nothing new to report.
    if (pdb::BuildBookDatabases(book, songs) != pdb::BuildResult::Built)
        return kExitFailed;
    Report(book.songDatabasePath);
    const std::vector<platform::DirEntry> chunks = pdb::ListMidFiles(book.chunkFolder);
    if (!chunks.empty())
        std::printf("wrote %zu chunk files in %s\n", chunks.size(), book.chunkFolder.c_str());
    Report(book.bigChunksDatabasePath);
    return kExitOk;
}
