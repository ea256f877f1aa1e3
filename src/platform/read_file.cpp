#include "platform/read_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs.h"

namespace platform {
namespace {

FileBytes Failed(FileRead result, int error) {
    FileBytes file;
    file.result = result;
    file.error = error;
    return file;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path, std::size_t limit) {
    std::FILE* in = OpenRegularFile(path);
    if (!in)
        return Failed(FileRead::CannotOpen, errno);
    FileBytes file;
    struct stat st;
    if (::fstat(::fileno(in), &st) != 0) {
        file = Failed(FileRead::CannotRead, errno);
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        file.result = FileRead::TooLarge;
        file.size = static_cast<std::uint64_t>(st.st_size);
    } else {
        // The size is where reading is expected to end; one more read finds the end, or that
        // the file grew meanwhile, which is read on to one byte past the limit.
        std::vector<unsigned char>& bytes = file.bytes;
        bytes.resize(static_cast<std::size_t>(st.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        unsigned char block[4096];
        std::size_t n;
        while (bytes.size() <= limit &&
               (n = std::fread(block, 1, std::min(sizeof block, limit + 1 - bytes.size()), in)) >
                   0) {
            bytes.insert(bytes.end(), block, block + n);
        }
        if (std::ferror(in)) {
            file = Failed(FileRead::CannotRead, errno);
        } else if (bytes.size() > limit) {
            file.result = FileRead::TooLarge;
            file.size =
                std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), bytes.size());
            bytes.clear();
        } else {
            file.result = FileRead::Read;
            file.size = bytes.size();
        }
    }
    std::fclose(in);
    return file;
}

FileBytes ReadFileHead(const std::string& path, std::size_t count) {
    std::FILE* in = OpenRegularFile(path);
    if (!in)
        return Failed(FileRead::CannotOpen, errno);
    FileBytes file;
    file.bytes.resize(count);
    file.bytes.resize(std::fread(file.bytes.data(), 1, count, in));
    struct stat st;
    if (std::ferror(in) || ::fstat(::fileno(in), &st) != 0) {
        file = Failed(FileRead::CannotRead, errno);
    } else {
        file.result = FileRead::Read;
        file.size = static_cast<std::uint64_t>(st.st_size);
    }
    std::fclose(in);
    return file;
}

}  // namespace platform
