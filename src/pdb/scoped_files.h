// Guards that put things back on every way out of the database builder and the splitter: an
// open stream is closed, a file made for the run is removed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs.h"

namespace pdb {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file (as platform::OpenFile) for reads and writes of whole blocks: with no stream
// buffer, which would cost a look at the file to size it and a copy of every block.
inline FilePtr OpenUnbuffered(const std::string& path, const char* mode) {
    FilePtr file(platform::OpenFile(path, mode));
    if (file)
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

// Closes the stream and tells whether everything written to it reached the file.
inline bool CloseChecked(FilePtr& file) {
    if (!file)
        return true;
    bool good = std::ferror(file.get()) == 0;
    if (std::fclose(file.release()) != 0)
        good = false;
    return good;
}

// Removes the files it was given unless Keep() was called.
class RemoveUnlessKept {
  public:
    RemoveUnlessKept() = default;
    explicit RemoveUnlessKept(std::string path) { paths_.push_back(std::move(path)); }
    ~RemoveUnlessKept() {
        if (kept_)
            return;
        for (const std::string& path : paths_) platform::DeleteFile(path);
    }
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;

    void Add(std::string path) { paths_.push_back(std::move(path)); }
    void Keep() { kept_ = true; }

  private:
    std::vector<std::string> paths_;
    bool kept_ = false;
};

}  // namespace pdb
