// Reading a whole file: what comes back for each kind of path, and that the limit and a
// refused kind of file are told apart from a file that cannot be opened, with the reason.
#include "platform/read_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/fault.h"
#include "support/temp_home.h"

namespace {

struct ReadFileRow {
    const char* name;
    std::function<std::string(const test::TempHome&)> make;  // the path to read
    std::size_t limit;
    platform::FileRead result;
    std::string bytes;   // what is read
    std::uint64_t size;  // as reported
    int error;
    std::string why = {};  // WhyNotRead
};

std::string Made(const test::TempHome& home, const std::string& bytes) {
    test::WriteFile(home / "song.mid", bytes);
    return home / "song.mid";
}

const ReadFileRow kReadFileRows[] = {
    {"Whole", [](const auto& h) { return Made(h, "MThd\x01\x02"); }, 64, platform::FileRead::Read,
     "MThd\x01\x02", 6, 0},
    {"Empty", [](const auto& h) { return Made(h, ""); }, 64, platform::FileRead::Read, "", 0, 0},
    {"AtTheLimit", [](const auto& h) { return Made(h, "12345"); }, 5, platform::FileRead::Read,
     "12345", 5, 0},
    // Refused from its size, before reading.
    {"OverTheLimit", [](const auto& h) { return Made(h, "123456"); }, 5,
     platform::FileRead::TooLarge, "", 6, 0},
    // Files longer than their size says (the kernel's own give 0): read on past it, to one
    // byte past the limit.
    {"LongerThanItsSize", [](const auto&) { return std::string("/proc/sys/kernel/ostype"); }, 64,
     platform::FileRead::Read, "Linux\n", 6, 0},
    {"LongerThanItsSizeAndTheLimit",
     [](const auto&) { return std::string("/proc/sys/kernel/ostype"); }, 3,
     platform::FileRead::TooLarge, "", 4, 0},
    {"Missing", [](const auto& h) { return h / "missing.mid"; }, 64, platform::FileRead::CannotOpen,
     "", 0, ENOENT, "it cannot be opened (No such file or directory)"},
    {"Folder", [](const auto& h) { return h.Path(); }, 64, platform::FileRead::CannotOpen, "", 0,
     EISDIR, "it is a folder"},
    // Opening a FIFO to read would wait for a writer: it is refused at once.
    {"Fifo",
     [](const auto& h) {
         ::mkfifo((h / "pipe.mid").c_str(), 0600);
         return h / "pipe.mid";
     },
     64, platform::FileRead::CannotOpen, "", 0, EINVAL, "it is a FIFO, not a file"},
    {"Device", [](const auto&) { return std::string("/dev/zero"); }, 64,
     platform::FileRead::CannotOpen, "", 0, EINVAL, "it is a device, not a file"},
    {"Socket",
     [](const auto& h) {
         const std::string path = h / "socket.mid";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         ::close(fd);  // the socket's name stays
         return path;
     },
     64, platform::FileRead::CannotOpen, "", 0, ENXIO, "it is a socket, not a file"},
    // A regular file whose reading fails: the process's memory is unmapped at address 0.
    {"ReadFails", [](const auto&) { return std::string("/proc/self/mem"); }, 64,
     platform::FileRead::CannotRead, "", 0, EIO, "it cannot be read (Input/output error)"},
};

class ReadFileTest : public ::testing::TestWithParam<ReadFileRow> {
  protected:
    test::TempHome home_;
};

TEST_P(ReadFileTest, ReadsOrSaysWhy) {
    const ReadFileRow& row = GetParam();
    const std::string path = row.make(home_);
    const platform::FileBytes file = platform::ReadFileBytes(path, row.limit);
    EXPECT_EQ(file.result, row.result);
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), row.bytes);
    EXPECT_EQ(file.size, row.size);
    EXPECT_EQ(file.error, row.error);
    EXPECT_EQ(platform::WhyNotRead(file), row.why);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadFileTest, ::testing::ValuesIn(kReadFileRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFile, AnOpenMadeToFailGivesItsReason) {
    test::TempHome home;
    const std::string path = Made(home, "bytes");
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& p) {
        return op == platform::FileOp::Open && p == path;
    });
    const platform::FileBytes file = platform::ReadFileBytes(path, 64);
    EXPECT_EQ(file.result, platform::FileRead::CannotOpen);
    EXPECT_EQ(file.error, EIO);
}

// A head is the first bytes, or all of a shorter file, with the size of the whole; only a
// regular file is read.
TEST(ReadFile, AHeadIsTheFirstBytesWithTheWholeSize) {
    test::TempHome home;
    const std::string path = Made(home, "MThd0123456789");
    for (const auto& [count, head] : {std::pair<std::size_t, std::string>{4, "MThd"},
                                      {14, "MThd0123456789"},
                                      {100, "MThd0123456789"}}) {
        const platform::FileBytes file = platform::ReadFileHead(path, count);
        EXPECT_EQ(file.result, platform::FileRead::Read);
        EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), head) << count;
        EXPECT_EQ(file.size, 14u);
    }
    ::mkfifo((home / "pipe.mid").c_str(), 0600);
    EXPECT_EQ(platform::ReadFileHead(home / "pipe.mid", 4).result, platform::FileRead::CannotOpen);
    EXPECT_EQ(platform::ReadFileHead(home / "missing.mid", 4).error, ENOENT);
}

}  // namespace

// Ranges of a file are read where asked, cut at its end; only a regular file is opened, with
// the reason ReadFileBytes would give.
TEST(ReadFile, RangesOfAFileAreReadWhereAsked) {
    test::TempHome home;
    platform::FileBytes failure;
    std::optional<platform::FileRanges> file =
        platform::FileRanges::Open(Made(home, "MThd0123456789"), &failure);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 14u);
    for (const auto& [offset, count, bytes] :
         {std::tuple<std::uint64_t, std::size_t, std::string>{4, 3, "012"},
          {10, 10, "6789"},
          {14, 4, ""},
          {100, 4, ""}}) {
        std::string into(count, '\0');
        into.resize(
            file->ReadAt(offset, reinterpret_cast<unsigned char*>(into.data()), into.size()));
        EXPECT_EQ(into, bytes) << offset;
    }
    EXPECT_FALSE(platform::FileRanges::Open(home.Path(), &failure));
    EXPECT_EQ(platform::WhyNotRead(failure), "it is a folder");
}
