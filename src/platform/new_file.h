// A file written in full before anyone sees it: it is made in its folder with no name (a
// hidden partial name where the file system makes no unnamed files) and takes its name only
// when complete. A failure or a crash on the way leaves nothing behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class NewFile {
  public:
    // A new file in `folder` ("" for the working directory); nothing when none can be made
    // there (errno then says why).
    static std::optional<NewFile> Create(const std::string& folder);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    ~NewFile();

    // Appends bytes; false on a write error (a full disk), after which the file is not linked.
    bool Write(const void* bytes, std::size_t count);
    // Gives the complete file the name `to`, which must be in the folder it was made in;
    // false when something is named `to` already or the write failed. The file is closed
    // either way.
    bool Link(const std::string& to);
    // As Link, but a file named `to` (a link itself, never what it points to) is replaced, in
    // one step.
    bool LinkReplacing(const std::string& to);

  private:
    NewFile(int fd, std::string partial) : fd_(fd), partial_(std::move(partial)) {}
    // Gives the file the name `to` without closing it; false (errno saying why) when it cannot.
    bool TryName(const std::string& to);
    void Close();

    int fd_ = -1;
    std::string partial_;  // the hidden name, where the file has one
    bool good_ = true;
};

// Writes `count` bytes as the new file `to`, never replacing anything named `to` (see NewFile).
bool WriteFileNoOverwrite(const std::string& to, const void* bytes, std::size_t count);

}  // namespace platform
