#include "pdb/extract.h"

#include <cerrno>

#include "pdb/free_song_names.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_database.h"
#include "pdb/song_order.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "ui/progress.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

namespace {

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the song under the name its record gives, or the first free one; a name that a file
// took since the folder was looked at is passed over.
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
        if (error == EEXIST) {
            names.Take(name);
            continue;
        }
        std::string problem = label + ": '" + platform::ShowControls(path);
        problem += "' could not be written (" + platform::ErrorText(error) + ")";
        outcome.problems.push_back(std::move(problem));
        return;
    }
}

}  // namespace

std::optional<std::vector<unsigned char>> ReadDatabaseFile(const std::string& path,
                                                           std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    platform::FileBytes file = platform::ReadFileBytes(path, kMaxDatabaseFileSize);
    switch (file.result) {
        case platform::FileRead::Read:
            return std::move(file.bytes);
        case platform::FileRead::TooLarge:
            return fail("it is larger than " + DatabaseSizeLimitText());
        case platform::FileRead::CannotOpen:
        case platform::FileRead::CannotRead:
            break;
    }
    return fail(platform::WhyNotRead(file));
}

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
    std::optional<std::vector<unsigned char>> songBytes =
        ReadDatabaseFile(songDatabasePath, &error_);
    if (!songBytes)
        return false;
    songs_ = std::move(*songBytes);
    return Open(songs_, songDatabasePath, bigChunksPath);
}

bool SongDatabaseFiles::Open(const std::vector<unsigned char>& songs,
                             const std::string& songDatabasePath,
                             const std::string& bigChunksPath) {
    // Opened first without its chunks: its name tells where they are.
    std::optional<SongDatabaseReader> reader = SongDatabaseReader::Open(songs, nullptr, &error_);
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
        chunks_ = ReadDatabaseFile(bigChunksPath_, &why);
        if (!chunks_) {
            // One that was named must be read; one found beside is only a guess.
            if (!bigChunksPath.empty()) {
                bigChunksUnreadable_ = true;
                error_ = why;
                return false;
            }
            problems_.push_back("the Big Chunks database '" +
                                platform::ShowControls(bigChunksPath_) +
                                "' cannot be read: " + why);
            bigChunksPath_.clear();
        }
    }
    if (chunks_)
        reader->UseBigChunks(*chunks_);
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
        WriteSong(song, label, folder, names, outcome);
    }
    return outcome;
}
