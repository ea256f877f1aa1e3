#include "pdb/extract.h"

#include <cerrno>

#include "pdb/build_book.h"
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
#include "platform/staged_set.h"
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
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A song written whole into the staging folder, waiting for its name.
struct StagedSong {
    std::string wanted;  // the song name its record gives
    std::string name;    // the free name it was staged under
    std::string label;
};

std::string CannotWrite(const std::string& label, const std::string& path, int error) {
    return label + ": '" + platform::ShowControls(path) + "' could not be written (" +
           platform::ErrorText(error) + ")";
}

// Stages the song under the name its record gives, or the first free one. `staging` is
// nothing when no staging folder could be made, for the reason `stagingError`.
void StageSong(const DatabaseSong& song, const std::string& label, const std::string& folder,
               FreeSongNames& names, std::optional<platform::StagedSet>& staging, int stagingError,
               std::vector<StagedSong>& staged, ExtractOutcome& outcome) {
    std::string wanted = SongNameOfRecord(song.recordName);
    std::string name = names.Free(wanted);
    const std::string file = name + g_strMidExt;
    if (staging && staging->Write(file, song.midi.data(), song.midi.size())) {
        names.Take(name);
        staged.push_back({std::move(wanted), std::move(name), label});
        return;
    }
    const int error = staging ? errno : stagingError;
    outcome.problems.push_back(CannotWrite(label, platform::JoinPath(folder, file), error));
}

// Gives the staged songs their names in the folder, in the database's order, never replacing
// anything: a name that a file took since the folder was looked at is passed over.
void PlaceSongs(platform::StagedSet& staging, const std::string& folder, FreeSongNames& names,
                const std::vector<StagedSong>& staged, ExtractOutcome& outcome) {
    for (const StagedSong& song : staged) {
        std::string name = song.name;
        bool placed = false;
        while (!(placed = staging.Place(song.name + g_strMidExt, name + g_strMidExt,
                                        platform::Placing::Beside)) &&
               errno == EEXIST) {
            name = names.Free(song.wanted);
            names.Take(name);
        }
        if (placed) {
            outcome.written.push_back(name);
        } else {
            outcome.problems.push_back(
                CannotWrite(song.label, platform::JoinPath(folder, name + g_strMidExt), errno));
        }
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
        std::string name = workspace::BigChunksDatabaseName(book) + ".pdb";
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

    // The songs are written out of sight first and named together at the end: a failure or a
    // kill on the way leaves the folder as it was.
    // (A Book's folder may hold what a killed build left too: the user's files in it go back.)
    RemoveStaleBuilds(folder);
    std::optional<platform::StagedSet> staging = platform::StagedSet::Create(folder);
    const int stagingError = staging ? 0 : errno;
    std::vector<StagedSong> staged;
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
        if (!song.problem.empty())
            outcome.problems.push_back(label + ": " + song.problem);
        if (song.midi.empty())
            continue;
        StageSong(song, label, folder, names, staging, stagingError, staged, outcome);
    }
    if (staging)
        PlaceSongs(*staging, folder, names, staged, outcome);
    return outcome;
}

}  // namespace pdb
