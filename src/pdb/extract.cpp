#include "pdb/extract.h"

#include <cerrno>

#include "pdb/database_bytes.h"
#include "pdb/free_song_names.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_database.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "ui/progress.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

namespace pdb {

namespace {

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash in first place is the root itself, which must not be cut to an empty string:
    // "/a.pdb" gives "/", "x/a.pdb" gives "x".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the song under the name its record gives, or the first free one, as a new file that
// takes its name only when whole and never in place of anything: a name that a file took since
// the folder was looked at is passed over.
void WriteSong(const DatabaseSong& song, const std::string& label, const std::string& folder,
               FreeSongNames& names, ExtractOutcome& outcome) {
    const std::string wanted = SongNameOfRecord(song.recordName);
    for (;;) {
        const std::string name = names.Free(wanted);
        const std::string path = platform::JoinPath(folder, name + g_strMidExt);
        if (platform::WriteFileNoOverwrite(path, song.midi.data(), song.midi.size())) {
            names.Take(name);
            outcome.written.push_back(name);
            return;
        }
        const int error = errno;
        if (error != EEXIST) {
            outcome.problems.push_back(label + ": '" + platform::ShowControls(path) +
                                       "' could not be written (" + platform::ErrorText(error) +
                                       ")");
            return;
        }
        names.Take(name);
    }
}

}  // namespace

std::optional<std::string> FindBigChunksBeside(const std::string& songDatabasePath,
                                               const std::string& databaseName) {
    const std::string folder = FolderOf(songDatabasePath);
    const std::string wanted = workspace::BigChunksDatabaseName(BookOfSongDatabase(databaseName));
    for (const std::string& book :
         {BookOfSongDatabase(databaseName),
          BookOfSongDatabase(platform::FileTitle(platform::BaseName(songDatabasePath)))}) {
        if (book.empty())
            continue;
        std::string name = workspace::DatabaseFile(workspace::BigChunksDatabaseName(book));
        if (std::optional<platform::FoundFile> found =
                platform::FindFile(platform::JoinPath(folder, name))) {
            if (!found->entry.isDirectory)
                return found->path;
        }
    }
    // A sync tool may name its copies otherwise: the database that stores the name.
    const std::string wantedBytes = platform::ToWindows1252(wanted);
    for (const platform::DirEntry& e : platform::ListDir(folder, "*.pdb")) {
        if (e.isDirectory)
            continue;
        const std::string path = platform::JoinPath(folder, e.name);
        const platform::FileBytes head = platform::ReadFileHead(path, kPdbHeaderSize);
        if (!LooksLikePdbHeader(head.bytes.data(), head.bytes.size()))
            continue;
        if (reinterpret_cast<const char*>(head.bytes.data()) == wantedBytes)
            return path;
    }
    return std::nullopt;
}

bool SongDatabaseFiles::Read(const std::string& songDatabasePath,
                             const std::string& bigChunksPath) {
    std::optional<DatabaseBytes> songs = DatabaseBytes::OpenFile(songDatabasePath, &error_);
    return songs && OpenBytes(std::move(*songs), songDatabasePath, bigChunksPath);
}

bool SongDatabaseFiles::Open(const std::vector<unsigned char>& songs,
                             const std::string& songDatabasePath,
                             const std::string& bigChunksPath) {
    return OpenBytes(DatabaseBytes(songs), songDatabasePath, bigChunksPath);
}

bool SongDatabaseFiles::OpenBytes(DatabaseBytes songs, const std::string& songDatabasePath,
                                  const std::string& bigChunksPath) {
    // Opened first without its chunks: its name tells where they are.
    std::optional<SongDatabaseReader> reader =
        SongDatabaseReader::Open(std::move(songs), std::nullopt, &error_);
    if (!reader)
        return false;

    bigChunksPath_ = bigChunksPath;
    if (bigChunksPath_.empty()) {
        bigChunksPath_ =
            FindBigChunksBeside(songDatabasePath, platform::FromWindows1252(reader->Name()))
                .value_or("");
    }
    if (!bigChunksPath_.empty()) {
        std::string why;
        std::optional<DatabaseBytes> chunks = DatabaseBytes::OpenFile(bigChunksPath_, &why);
        if (chunks) {
            reader->UseBigChunks(std::move(*chunks));
        } else if (!bigChunksPath.empty()) {
            // One that was named must be read; one found beside is only a guess.
            bigChunksUnreadable_ = true;
            error_ = why;
            return false;
        } else {
            problems_.push_back("the Big Chunks database '" +
                                platform::ShowControls(bigChunksPath_) +
                                "' cannot be read: " + why);
            bigChunksPath_.clear();
        }
    }
    reader_.emplace(std::move(*reader));
    return true;
}

ExtractOutcome ExtractSongDatabase(const std::string& songDatabasePath,
                                   const std::string& bigChunksPath, const std::string& folder) {
    ExtractOutcome outcome;
    SongDatabaseFiles files;
    if (!files.Read(songDatabasePath, bigChunksPath)) {
        outcome.bigChunksUnreadable = files.BigChunksUnreadable();
        outcome.error = files.Error();
        return outcome;
    }
    outcome.opened = true;
    outcome.bigChunksPath = files.BigChunksPath();
    outcome.problems = files.Problems();
    SongDatabaseReader& reader = files.Reader();

    // Each song is written whole before it takes its name, one after the other: a failure, a
    // cancel or a kill on the way leaves the songs written before it, and nothing half-written.
    FreeSongNames names(folder);
    const int count = static_cast<int>(reader.SongCount());
    ui::Progress progress("Extracting songs", count);
    for (int i = 0; i < count; ++i) {
        DatabaseSong song = reader.Song(static_cast<std::size_t>(i));
        const std::string label = SongLabel(song);
        if (!progress.Begin(i,
                            platform::ShowControls(platform::FromWindows1252(song.recordName)))) {
            outcome.cancelled = true;
            break;
        }
        // A read that failed (a bad disk, a share that went away) made the song what it is:
        // the extract stops there, with the system's reason.
        const int songsError = reader.SongsReadError();
        if (const int error = songsError != 0 ? songsError : reader.ChunksReadError()) {
            const std::string& path = songsError != 0 ? songDatabasePath : outcome.bigChunksPath;
            outcome.problems.push_back(
                std::string(songsError != 0 ? "the song database '" : "the Big Chunks database '") +
                platform::ShowControls(path) + "' cannot be read (" + platform::ErrorText(error) +
                ")");
            break;
        }
        if (!song.problem.empty())
            outcome.problems.push_back(label + ": " + song.problem);
        if (song.midi.empty())
            continue;
        WriteSong(song, label, folder, names, outcome);
    }
    return outcome;
}

}  // namespace pdb
