#include "pdb/build_book.h"

#include <cerrno>
#include <optional>

#include "pdb/makepdb.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/copy_rename.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/staged_set.h"
#include "platform/wildcard.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace pdb {

namespace {

// "bigchunks" (read when called: another file's constant may not be made yet while this
// file's are).
std::string ChunkFolderName() {
    return g_strBigChunksDir.substr(1);
}

void Error(const std::string& text) {
    ui::MessageBox(text, "ERROR");
}

// An error of a file operation, with the system's reason as the box's detail.
void FileError(const std::string& text) {
    ui::MessageBoxWithDetail(text, platform::ErrorText(), "ERROR");
}

// Moves everything that is not a chunk file (a "*.mid" file) from the chunk folder `from` into
// the chunk folder `to`: a file the user put beside the chunk files outlives the swap of the
// folders. Links are moved as links; a folder that is a link is not looked into.
void MoveOtherEntries(const std::string& from, const std::string& to) {
    if (platform::IsSymbolicLink(from) || !platform::IsDirectory(from) ||
        platform::IsSymbolicLink(to) || !platform::IsDirectory(to)) {
        return;
    }
    for (const platform::DirEntry& e : platform::ListDir(from)) {
        if (!e.isDirectory && platform::MatchWildcard(g_strMidPattern, e.name))
            continue;
        platform::MoveFileNoOverwrite(platform::JoinPath(from, e.name),
                                      platform::JoinPath(to, e.name));
    }
}

// Puts the staged set in the place of the Book's: the chunk folder, then the Big Chunks
// database, then the song database, each in one step. A step that fails undoes the ones before
// it where the file system swapped names (it nearly always can), and says what it could not
// place.
bool SwapIn(platform::StagedSet& staging, const workspace::BookPlaces& book) {
    const std::string& bookFolder = book.folder;
    const std::string& bigChunksFile = book.bigChunksDatabaseFile;
    const std::string& songFile = book.songDatabaseFile;
    // A folder of a database's name is not the Book's to replace (a swap would take it away
    // with the old set).
    for (const std::string& file : {bigChunksFile, songFile}) {
        const std::string path = platform::JoinPath(bookFolder, file);
        if (platform::IsDirectory(path) && !platform::IsSymbolicLink(path)) {
            FileError("Unable to open output file '" + file + "' in module 'makepdb'");
            return false;
        }
    }
    const std::string& chunks = book.chunkFolder;
    const std::string newChunks = staging.Path(ChunkFolderName());
    const bool chunkFolderInPlace =
        platform::IsSymbolicLink(chunks) || platform::IsDirectory(chunks);
    if (!chunkFolderInPlace && platform::Exists(chunks)) {
        // A file holds the chunk folder's name: the set has nowhere to put its chunk files.
        if (platform::IsDirectory(newChunks)) {
            Error("Output directory to module 'BIG' doesn't exist");
            return false;
        }
    } else if (chunkFolderInPlace && !platform::IsDirectory(newChunks)) {
        // A set without chunk files still replaces the old ones, by an empty folder.
        platform::MakeDir(newChunks);
    }

    using platform::Placing;
    if (platform::IsDirectory(newChunks) &&
        !staging.Place(ChunkFolderName(), ChunkFolderName(), Placing::Replacing)) {
        FileError("Unable to write output file '" + ChunkFolderName() + "' in module 'makepdb'");
        return false;
    }
    for (const std::string& file : {bigChunksFile, songFile}) {
        if (!staging.Place(file, file, Placing::Replacing)) {
            const int reason = errno;
            std::string detail = platform::ErrorText(reason);
            if (!staging.Undo()) {
                detail += "; the Book's files could not all be put back (" + platform::ErrorText() +
                          "): old and new ones are mixed";
            }
            ui::MessageBoxWithDetail(
                "Unable to write output file '" + file + "' in module 'makepdb'", detail, "ERROR");
            return false;
        }
    }
    staging.Commit();
    // Only now, as nothing can be undone any more: what the user kept in the old chunk folder
    // moves into the new one.
    MoveOtherEntries(staging.Replaced(ChunkFolderName()), chunks);
    return true;
}

}  // namespace

bool CheckInstallSongCount(std::size_t songs) {
    if (songs > kMaxInstallSongs) {
        ui::MessageBox(
            "Cannot install more than 400 files to the Sorvane.  Delete excess from the list.",
            "Error");
        return false;
    }
    if (songs == 0) {
        ui::MessageBox(
            "Cannot install an empty book.  You can delete the book on the Palm "
            "without deleting the Playlist (starting with Sorvane Player version 2.0)",
            "Error");
        return false;
    }
    return true;
}

bool CheckDatabaseSize(std::uint64_t size, const std::string& fileName) {
    if (size <= kMaxDatabaseFileSize)
        return true;
    ui::MessageBox("The database '" + fileName + "' would be larger than " +
                       DatabaseSizeLimitText() +
                       ".\n\n Please delete some large songs from the Book.",
                   "ERROR");
    return false;
}

void RemoveStaleBuilds(const std::string& bookFolder) {
    const std::string chunks = platform::JoinPath(bookFolder, ChunkFolderName());
    // What the user kept in a chunk folder that a killed build had swapped out, or staged,
    // goes back into the chunk folder.
    platform::RemoveStaleSets(bookFolder, [&](const std::string& staging) {
        for (const std::string& old : {platform::JoinPath(staging, ChunkFolderName()),
                                       platform::AsidePath(staging, ChunkFolderName())})
            MoveOtherEntries(old, chunks);
    });
}

BuildResult BuildBookDatabases(const workspace::BookPlaces& book,
                               const std::vector<std::string>& songOrder) {
    // Both names are checked before anything is built, so a Book never ends up with a song
    // database and no Big Chunks database to go with it.
    for (const std::string& name : {book.songDatabaseName, book.bigChunksDatabaseName}) {
        if (!DatabaseNameBytes(name)) {
            ui::MessageBox(DatabaseNameTooLongText(name), "ERROR");
            return BuildResult::Failed;
        }
    }
    const std::string& bookFolder = book.folder;
    const std::string& songFile = book.songDatabaseFile;
    const std::string& bigChunksFile = book.bigChunksDatabaseFile;
    auto songDatabaseFailed = [] {
        ui::MessageBox("Failed to create Midi Song Files database during Install.", "ERROR");
        return BuildResult::Failed;
    };

    // The new set is built beside the old one, which stays as it is until every part of the
    // new one is complete: a failure, or a kill, leaves the Book's databases and chunk files
    // untouched (and the next build removes what a killed one left).
    RemoveStaleBuilds(bookFolder);
    std::optional<platform::StagedSet> staging = platform::StagedSet::Create(bookFolder);
    if (!staging) {
        FileError("Unable to open output file '" + songFile + "' in module 'makepdb'");
        return songDatabaseFailed();
    }
    PdbPlaces places;
    places.songFolder = bookFolder;
    places.chunkFolder = staging->Path(ChunkFolderName());
    places.databasePath = staging->Path(songFile);
    // The first chunk of a split song is split off there too, on the Book's disk: a kill leaves
    // it with the set, which the next run removes.
    places.workFolder = staging->Folder();
    if (MakePdbAt(kSongDatabase, book, songOrder, places) != 0)
        return songDatabaseFailed();

    places.databasePath = staging->Path(bigChunksFile);
    auto bigChunksFailed = [] {
        ui::MessageBox("Failed to create Big Chunks database", "ERROR");
        // Nothing is replaced: the Book keeps its previous pair.
        return BuildResult::BigChunksFailed;
    };
    // A pair that could not be read back is no Book: nothing is replaced or queued. The chunk
    // files give the size before anything is written, in the one look at them before the
    // build; a database of no records means there are none. (The song database, at most 400
    // records of one chunk, is always far smaller.)
    std::string unreadable;
    const std::optional<std::uint64_t> size =
        BigChunksDatabaseSize(places.chunkFolder, &unreadable);
    if (!size) {
        FileError("Unable to open file '" + unreadable + "' in module 'makepdb'");
        return bigChunksFailed();
    }
    if (*size > kPdbRecordListOffset) {
        if (!CheckDatabaseSize(*size, bigChunksFile))
            return BuildResult::Failed;
        if (MakePdbAt(kBigChunksDatabase, book, {}, places) != 0)
            return bigChunksFailed();
    } else if (!WriteEmptyBigChunksPdb(places.databasePath, book.bigChunksDatabaseName)) {
        FileError("Unable to open output file '" + bigChunksFile + "' in module 'makepdb'");
        return BuildResult::Failed;
    }

    if (!SwapIn(*staging, book))
        return songDatabaseFailed();

    const std::string& songPath = book.songDatabasePath;
    if (!platform::Exists(songPath)) {
        ui::MessageBox("'" + songPath + "' not found.\n\n Cannot install.");
        return BuildResult::Failed;
    }
    return BuildResult::Built;
}

}  // namespace pdb
