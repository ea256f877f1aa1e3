#include "pdb/build_book.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "pdb/makepdb.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/copy_rename.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/wildcard.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {

// A build writes its databases and chunk files into a hidden folder of its own in the Book's
// folder, named by this prefix, its process id, "-" and six random characters. Neither a
// listing of songs nor one of databases takes it, or anything in it, for theirs.
const std::string kStagingPrefix = ".sorvane-build-";
// Where the old chunk folder steps aside on a file system that cannot swap two names.
const std::string kOldChunkFolderName = "old-bigchunks";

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

// True when the staging folder `name` belongs to no running build: its process has ended, or
// it is this process's own (a build never outlives its call).
bool IsStale(const std::string& name) {
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + kStagingPrefix.size(), &end, 10);
    if (end == name.c_str() + kStagingPrefix.size() || *end != '-' || pid <= 0)
        return true;
    if (pid == ::getpid())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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

// The staging folder of one build, removed with what is left in it on every way out.
class StagingFolder {
  public:
    explicit StagingFolder(std::string path) : path_(std::move(path)) {}
    ~StagingFolder() { platform::RemoveTree(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    std::string operator/(const std::string& name) const { return platform::JoinPath(path_, name); }

  private:
    std::string path_;
};

// Gives `to` the entry `from` in one step. Where the file system can, the two swap names, so
// the old entry waits at `from` and the step can be undone; else a file replaces `to`, and a
// folder takes its place once the old entry has stepped aside to `aside`.
class Replacement {
  public:
    bool Run(const std::string& from, const std::string& to, const std::string& aside) {
        from_ = from;
        to_ = to;
        if (!platform::IsSymbolicLink(to) && !platform::Exists(to))
            return platform::RenameOver(from, to);
        if (platform::ExchangeNames(from, to)) {
            exchanged_ = true;
            old_ = from;
            return true;
        }
        // A file replaces a file in one step; a folder cannot replace anything but an empty
        // folder, so the old entry steps aside first.
        if (aside.empty())
            return platform::RenameOver(from, to);
        if (!platform::RenameOver(to, aside))
            return false;
        if (!platform::RenameOver(from, to)) {
            platform::RenameOver(aside, to);
            return false;
        }
        old_ = aside;
        return true;
    }
    // Puts the old entry back where it was kept (at `from`, or aside); the new one returns to
    // `from`.
    void Undo() {
        if (exchanged_) {
            platform::ExchangeNames(from_, to_);
        } else if (!old_.empty() && platform::RenameOver(to_, from_)) {
            platform::RenameOver(old_, to_);
        }
    }
    // Where the old entry is now (empty when it was replaced or there was none).
    const std::string& Old() const { return old_; }

  private:
    std::string from_, to_, old_;
    bool exchanged_ = false;
};

// Puts the staged set in the place of the Book's: the chunk folder, then the Big Chunks
// database, then the song database, each in one step. A step that fails undoes the ones before
// it where the file system swapped names (it nearly always can), and says what it could not
// place.
bool SwapIn(const StagingFolder& staging, const workspace::BookPlaces& book) {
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
    const std::string newChunks = staging / ChunkFolderName();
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

    Replacement chunkStep;
    if (platform::IsDirectory(newChunks) &&
        !chunkStep.Run(newChunks, chunks, staging / kOldChunkFolderName)) {
        FileError("Unable to write output file '" + ChunkFolderName() + "' in module 'makepdb'");
        return false;
    }
    Replacement bigChunksStep;
    if (!bigChunksStep.Run(staging / bigChunksFile, platform::JoinPath(bookFolder, bigChunksFile),
                           {})) {
        chunkStep.Undo();
        FileError("Unable to write output file '" + bigChunksFile + "' in module 'makepdb'");
        return false;
    }
    if (!platform::RenameOver(staging / songFile, platform::JoinPath(bookFolder, songFile))) {
        bigChunksStep.Undo();
        chunkStep.Undo();
        FileError("Unable to write output file '" + songFile + "' in module 'makepdb'");
        return false;
    }
    // Only now, as nothing can be undone any more: what the user kept in the old chunk folder
    // moves into the new one.
    MoveOtherEntries(chunkStep.Old(), chunks);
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
    for (const platform::DirEntry& e : platform::ListDir(bookFolder, kStagingPrefix + "*")) {
        if (!e.name.starts_with(kStagingPrefix) || !IsStale(e.name))
            continue;
        const std::string staging = platform::JoinPath(bookFolder, e.name);
        const std::string chunks = platform::JoinPath(bookFolder, ChunkFolderName());
        const std::string aside = platform::JoinPath(staging, kOldChunkFolderName);
        // Killed between the two renames of a file system that cannot swap names.
        if (!platform::IsSymbolicLink(chunks) && !platform::Exists(chunks))
            platform::RenameOver(aside, chunks);
        for (const std::string& old : {platform::JoinPath(staging, ChunkFolderName()), aside})
            MoveOtherEntries(old, chunks);
        platform::RemoveTree(staging);
    }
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
    std::optional<std::string> made = platform::MakeUniqueDir(
        platform::JoinPath(bookFolder, kStagingPrefix + std::to_string(::getpid()) + "-"));
    if (!made) {
        FileError("Unable to open output file '" + songFile + "' in module 'makepdb'");
        return songDatabaseFailed();
    }
    const StagingFolder staging(*made);
    PdbPlaces places;
    places.songFolder = bookFolder;
    places.chunkFolder = staging / ChunkFolderName();
    places.databasePath = staging / songFile;
    if (MakePdbAt(kSongDatabase, book, songOrder, places) != 0)
        return songDatabaseFailed();

    places.databasePath = staging / bigChunksFile;
    if (!ListMidFiles(places.chunkFolder).empty()) {
        auto bigChunksFailed = [] {
            ui::MessageBox("Failed to create Big Chunks database", "ERROR");
            // Nothing is replaced: the Book keeps its previous pair.
            return BuildResult::BigChunksFailed;
        };
        // A pair that could not be read back is no Book: nothing is replaced or queued. The
        // chunk files give the size before anything is written. (The song database, at most
        // 400 records of one chunk, is always far smaller.)
        std::string unreadable;
        const std::optional<std::uint64_t> size =
            BigChunksDatabaseSize(places.chunkFolder, &unreadable);
        if (!size) {
            FileError("Unable to open file '" + unreadable + "' in module 'makepdb'");
            return bigChunksFailed();
        }
        if (!CheckDatabaseSize(*size, bigChunksFile))
            return BuildResult::Failed;
        if (MakePdbAt(kBigChunksDatabase, book, {}, places) != 0)
            return bigChunksFailed();
    } else if (!WriteEmptyBigChunksPdb(places.databasePath, book.bigChunksDatabaseName)) {
        FileError("Unable to open output file '" + bigChunksFile + "' in module 'makepdb'");
        return BuildResult::Failed;
    }

    if (!SwapIn(staging, book))
        return songDatabaseFailed();

    const std::string& songPath = book.songDatabasePath;
    if (!platform::Exists(songPath)) {
        ui::MessageBox("'" + songPath + "' not found.\n\n Cannot install.");
        return BuildResult::Failed;
    }
    return BuildResult::Built;
}
