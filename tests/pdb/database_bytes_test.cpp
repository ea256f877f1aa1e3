// A database read from its file a range at a time: ranges asked out of order, one larger than a
// read takes ahead, a file cut short after it was opened, and a read that fails.
#include "pdb/database_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "support/midi_builder.h"
#include "support/temp_dir.h"

namespace {

using midi_test::Bytes;

constexpr std::size_t kFileSize = 200000;

Bytes Pattern() {
    Bytes bytes(kFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return bytes;
}

TEST(DatabaseBytesTest, FileRangesAreTheFilesBytesOrTheReasonOfAFailedRead) {
    struct Range {
        std::uint64_t offset;
        std::size_t count;
        std::size_t expected;  // bytes given back
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path, int fd)> after;  // done once it is open
        std::vector<Range> reads;
        int error;
    };
    const std::vector<Case> cases = {
        {"out of order",
         {},
         {{150000, 10, 10}, {5, 10, 10}, {199995, 10, 5}, {kFileSize, 1, 0}},
         0},
        {"over a read ahead", {}, {{1000, 100000, 100000}, {0, kFileSize, kFileSize}}, 0},
        {"cut short",
         [](const std::string& path, int) { ASSERT_EQ(::truncate(path.c_str(), 50000), 0); },
         {{40000, 20000, 10000}, {60000, 10, 0}},
         0},
        // The file's descriptor now reads a folder: every read fails.
        {"a failed read",
         [](const std::string& path, int fd) {
             const int folder = ::open(path.substr(0, path.rfind('/')).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_GE(folder, 0);
             ASSERT_EQ(::dup2(folder, fd), fd);
             ::close(folder);
         },
         {{0, 10, 0}},
         EISDIR},
    };
    const Bytes file = Pattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir("sorvane-bytes");
        const std::string path = dir / "songs.pdb";
        ASSERT_TRUE(midi_test::WriteFileBytes(path, file));
        // The database takes the lowest free descriptor.
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(fd);
        std::string error;
        std::optional<pdb::DatabaseBytes> bytes = pdb::DatabaseBytes::OpenFile(path, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(bytes->Size(), kFileSize);
        if (c.after)
            c.after(path, fd);
        for (const Range& r : c.reads) {
            const std::span<const unsigned char> got = bytes->Read(r.offset, r.count);
            ASSERT_EQ(got.size(), r.expected) << r.offset;
            EXPECT_TRUE(
                std::equal(got.begin(), got.end(), file.begin() + static_cast<long>(r.offset)))
                << r.offset;
        }
        EXPECT_EQ(bytes->ReadError(), c.error);
    }
    // No place for the reason is needed.
    EXPECT_FALSE(pdb::DatabaseBytes::OpenFile("/nonexistent/songs.pdb", nullptr));
}

}  // namespace
