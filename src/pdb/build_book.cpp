#include "pdb/build_book.h"

#include "pdb/makepdb.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/fs.h"
#include "ui/message_box.h"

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

BuildResult BuildBookDatabases(const std::string& book, const std::vector<std::string>& songOrder) {
    // Both names are checked before anything is cleared, so a Book never ends up with a song
    // database and no Big Chunks database to go with it.
    for (const std::string& name : {SongDatabaseName(book), BigChunksDatabaseName(book)}) {
        if (!DatabaseNameBytes(name)) {
            ui::MessageBox(DatabaseNameTooLongText(name), "ERROR");
            return BuildResult::Failed;
        }
    }
    const std::string chunkFolder = ChunkFolder(book);
    // Failures to delete are not reported: a stale chunk file is overwritten by the new split
    // or ends up in the Big Chunks database, where the player never asks for it.
    for (const platform::DirEntry& e : ListMidFiles(chunkFolder)) {
        platform::DeleteFile(platform::JoinPath(chunkFolder, e.name));
    }
    const std::string bigChunksPath = BigChunksDatabasePath(book);
    if (platform::Exists(bigChunksPath))
        platform::DeleteFile(bigChunksPath);

    if (MakePdb(kSongDatabase, book, songOrder) != 0) {
        ui::MessageBox("Failed to create Midi Song Files database during Install.", "ERROR");
        return BuildResult::Failed;
    }

    BuildResult result = BuildResult::Built;
    if (!ListMidFiles(chunkFolder).empty()) {
        if (MakePdb(kBigChunksDatabase, book, {}) != 0) {
            ui::MessageBox("Failed to create Big Chunks database", "ERROR");
            result = BuildResult::BigChunksFailed;
        }
    } else if (!WriteEmptyBigChunksPdb(bigChunksPath, BigChunksDatabaseName(book))) {
        ui::MessageBox("Unable to open output file '" + BigChunksDatabaseName(book) + ".pdb" +
                           "' in module 'makepdb'",
                       "ERROR");
        return BuildResult::Failed;
    }

    const std::string songPath = SongDatabasePath(book);
    if (!platform::Exists(songPath)) {
        ui::MessageBox("'" + songPath + "' not found.\n\n Cannot install.");
        return BuildResult::Failed;
    }
    return result;
}
