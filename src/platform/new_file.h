// A file written in full before anyone sees it: it is made in its folder with no name (a
// hidden partial name where the file system makes no unnamed files) and takes its name only
// when complete. A failure on the way leaves nothing behind; a crash leaves at most a file
// whose name begins with the partial prefix.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The start of the hidden names of files being written: no listing of songs or databases
// matches it, and the install library (plugins/instaide_paths.h) never queues such a file.
inline constexpr const char* kPartialPrefix = ".sorvane-partial-";

class NewFile {
  public:
    // A new file in `folder` ("" for the working directory), with exactly `mode` when given,
    // else the usual permissions (0666 less the umask); any name it has before it is complete
    // begins with `partialPrefix`. Nothing when none can be made there (errno then says why).
    static std::optional<NewFile> Create(const std::string& folder,
                                         const std::string& partialPrefix = kPartialPrefix,
                                         std::optional<mode_t> mode = std::nullopt);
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
    // one step; errno says why when it is not.
    bool LinkReplacing(const std::string& to);

  private:
    NewFile(int fd, std::string hiddenStem, std::string partial)
        : fd_(fd), hiddenStem_(std::move(hiddenStem)), partial_(std::move(partial)) {}
    // Gives the file the name `to` without closing it; false (errno saying why) when it cannot.
    bool TryName(const std::string& to);
    // Gives an unnamed file a hidden name of its own (partial_); false when it cannot.
    bool TakeHiddenName();
    // Closes the descriptor; false when the close reports an error (a network file system
    // reports a failed write there).
    bool CloseDescriptor();
    // Closes the file and removes its hidden name; errno stays as it was.
    void Close();

    int fd_ = -1;
    std::string hiddenStem_;  // the folder and partial prefix of hidden names
    std::string partial_;     // the hidden name, where the file has one
    bool good_ = true;
};

// Writes `count` bytes as the new file `to`, never replacing anything named `to` (see NewFile).
bool WriteFileNoOverwrite(const std::string& to, const void* bytes, std::size_t count);
// The same for a file whose bytes lie in several places, written one after another.
bool WriteFileNoOverwrite(const std::string& to,
                          std::initializer_list<std::span<const unsigned char>> parts);

// The file a replacement of `path` must replace: `path` itself, or, when it is a symbolic link
// (as a dotfile manager makes them), the file the link leads to through every link on the way,
// so that the new file is made in that file's folder, takes its place in one step and the link
// stays. A `path` that names nothing yet is its own. Nothing, with *error saying why, when a
// link leads nowhere (a replacement would put a file in the link's place) or when the way
// cannot be followed.
std::optional<std::string> FileToReplace(const std::string& path, std::string* error);

}  // namespace platform
