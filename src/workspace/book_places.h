// Where a Book's files live: worked out once from the home directory and the Book's name, and
// handed to whatever reads or writes them.
#pragma once

#include <string>

namespace workspace {

// The Book "All Songs List" (compared exactly) has fixed database names; any other Book's song
// database carries the Book's name, and its Big Chunks database that name padded with spaces
// to 10 characters followed by "data".
std::string SongDatabaseName(const std::string& book);
std::string BigChunksDatabaseName(const std::string& book);
// True when `name` is the Big Chunks database name of some Book ("Jazz      data", "Midi Song
// Data").
bool IsBigChunksDatabaseName(const std::string& name);
// The file that holds the database `databaseName`: that name + ".pdb".
std::string DatabaseFile(const std::string& databaseName);

struct BookPlaces {
    std::string name;                   // the Book's name: its folder's name in the home
    std::string folder;                 // <home>/<name>
    std::string chunkFolder;            // <folder>/bigchunks: the further chunks of split songs
    std::string songDatabaseName;       // as SongDatabaseName gives it
    std::string songDatabaseFile;       // that name + ".pdb"
    std::string songDatabasePath;       // that file in the Book's folder
    std::string bigChunksDatabaseName;  // as BigChunksDatabaseName gives it
    std::string bigChunksDatabaseFile;
    std::string bigChunksDatabasePath;

    // The places of the Book `name` in the home directory `home`; the root may be given as "/"
    // or as "", and either way the Book's folder is "/<name>".
    static BookPlaces Of(const std::string& home, const std::string& name);
    // The places of the Book whose folder is the absolute path `folder`, in any spelling
    // ("/a/Jazz/", "/a/b/../Jazz"): its name is the folder's last part, its home the rest. The
    // root itself gives a Book with no name, which the caller refuses.
    static BookPlaces OfFolder(const std::string& folder);
};

}  // namespace workspace
