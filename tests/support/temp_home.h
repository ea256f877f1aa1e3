// A temporary home folder for a test: the Books and "loader.ini" live there, and a "songs"
// folder beside them holds the files a test adds. The working directory is put back and
// everything is removed at the end.
#pragma once

#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace test {

class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
    // A folder outside the home for source files.
    const std::string& Songs() const { return songs_; }
    // Writes "loader.ini" so that the window opens on `book` with Songs() as its folder.
    void WriteSettings(const std::string& book) const;

  private:
    TempDir root_;
    std::string path_;
    std::string songs_;
    ScopedEnv home_;
    std::string savedCwd_;
};

// Small file helpers for tests.
void MakeDirs(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder, sorted; folders end with "/".
std::vector<std::string> ListNames(const std::string& folder);
// A HotSync queue folder's names as ListNames gives them, with the install time taken out of
// each queued copy ("Rock.sorvane-20261222063514.pdb" is "Rock.pdb").
std::vector<std::string> QueuedNames(const std::string& folder);
// The queued copy of the file `base` in a queue folder: its path under the time-stamped name,
// or folder/base when there is none.
std::string QueuedPath(const std::string& folder, const std::string& base);
// A text (a J-Pilot list) with the install time taken out of every queued copy's name it holds.
std::string WithoutStamps(const std::string& text);
// Every file under a folder with its size, one per line, for failure messages.
std::string DescribeTree(const std::string& folder);

}  // namespace test
