// The file layer against real folders: listings, look-ups ignoring case, folders made and
// removed, copies and moves that never overwrite and never leave half a file.
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/copy_rename.h"
#include "platform/fault.h"
#include "platform/folder_listing.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/temp_home.h"

namespace {

using test::ListNames;
using test::ReadFile;
using test::WriteFile;
using Names = std::vector<std::string>;

// gtest builds a new fixture object for each test, so each one has its own home_. That lets a test
// list the whole folder at its end and catch a stray or partial file by an exact comparison.
class FsTest : public ::testing::Test {
  protected:
    std::string At(const std::string& relative) const { return home_ / relative; }

    test::TempHome home_;
};

// A directory gives its entries in no fixed order, so the names are sorted before they are
// compared. The slash put on a folder lets one comparison check name and kind together. The sort
// goes by bytes, so expected lists have capitals before small letters.
Names SortedNames(const std::vector<platform::DirEntry>& entries) {
    Names names;
    for (const auto& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FsTest, ListDirMatchesIgnoringCaseWithSizesAndFolders) {
    WriteFile(At("a.MID"), "12345");
    WriteFile(At("b.mid"), "");
    WriteFile(At("c.syx"), "xx");
    WriteFile(At("d.txt"), "x");
    // The pattern is matched against folder names too, so this folder belongs in the "*.mid"
    // listing beside the two files.
    test::MakeDirs(At("folder.mid"));
    bool ok = false;
    std::vector<platform::DirEntry> entries = platform::ListDir(home_.Path(), "*.mid", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(SortedNames(entries), (Names{"a.MID", "b.mid", "folder.mid/"}));
    for (const auto& e : entries) {
        // The entry is looked for by name because the listing has no fixed order. That it is there
        // at all was settled by the comparison above.
        if (e.name == "a.MID") {
            EXPECT_EQ(e.size, 5u);
        }
    }
    EXPECT_EQ(SortedNames(platform::ListDir(home_.Path(), "*.*")),
              (Names{"a.MID", "b.mid", "c.syx", "d.txt", "folder.mid/"}));
}

// Links are followed in both listings: a link to a folder is a folder, one to a file has the
// file's size, a broken one is a file of size 0. Only ListDir reads sizes.
TEST_F(FsTest, ListingsFollowLinksAndOnlyListDirReadsSizes) {
    WriteFile(At("song.mid"), "12345");
    test::MakeDirs(At("folder"));
    ASSERT_EQ(::symlink(At("folder").c_str(), At("to_folder").c_str()), 0);
    ASSERT_EQ(::symlink(At("song.mid").c_str(), At("to_song.mid").c_str()), 0);
    // symlink() does not check its target, so making a link to a missing name succeeds.
    ASSERT_EQ(::symlink(At("missing").c_str(), At("broken.mid").c_str()), 0);
    struct Expected {
        bool isDirectory;
        std::uint64_t size;
    };
    // Folders are expected with size 0, directly or through a link, although stat gives a folder a
    // size of its own.
    const std::map<std::string, Expected> expected = {
        {"song.mid", {false, 5}},    {"folder", {true, 0}},      {"to_folder", {true, 0}},
        {"to_song.mid", {false, 5}}, {"broken.mid", {false, 0}},
    };
    // One table serves both listings and only the expected size changes: to_song.mid must have 5
    // from ListDir and 0 from ListDirWithoutSizes, while isDirectory must be the same from both.
    for (bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "ListDir" : "ListDirWithoutSizes");
        bool ok = false;
        const std::vector<platform::DirEntry> entries =
            sized ? platform::ListDir(home_.Path(), "*", &ok)
                  : platform::ListDirWithoutSizes(home_.Path(), "*", &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(entries.size(), expected.size());
        for (const platform::DirEntry& e : entries) {
            SCOPED_TRACE(e.name);
            // Ends the test on an unknown name before expected.at() below could throw for it.
            ASSERT_EQ(expected.count(e.name), 1u);
            EXPECT_EQ(e.isDirectory, expected.at(e.name).isDirectory);
            EXPECT_EQ(e.size, sized ? expected.at(e.name).size : 0u);
        }
    }
}

TEST_F(FsTest, ListDirOfAFolderThatCannotBeReadIsEmpty) {
    // Starts as true so that the failing call has to write false. The tests of good listings start
    // from false for the same reason.
    bool ok = true;
    EXPECT_TRUE(platform::ListDir(At("missing"), "*.*", &ok).empty());
    EXPECT_FALSE(ok);
    // With a file in the folder, an empty listing below can only come from the fault. The fault
    // lasts until its object leaves scope, and its function picks the operations that are to fail.
    WriteFile(At("a.mid"), "x");
    platform::ScopedFault fault(
        [](platform::FileOp op, const std::string&) { return op == platform::FileOp::List; });
    EXPECT_TRUE(platform::ListDir(home_.Path(), "*.*", &ok).empty());
    EXPECT_FALSE(ok);
}

TEST_F(FsTest, FindFileTakesTheExactNameFirstThenIgnoresCase) {
    WriteFile(At("Song.mid"), "abc");
    test::MakeDirs(At("music"));
    // The two folders differ only in letter case, so the test needs a file system that tells cases
    // apart.
    test::MakeDirs(At("Music"));

    auto song = platform::FindFile(At("song.MID"));
    ASSERT_TRUE(song);
    // The path comes back in the spelling on disk, not in the one asked for.
    EXPECT_EQ(song->path, At("Song.mid"));
    EXPECT_EQ(song->entry.name, "Song.mid");
    EXPECT_EQ(song->entry.size, 3u);
    EXPECT_FALSE(song->entry.isDirectory);
    EXPECT_TRUE(song->regular);

    // Both spellings exist: each finds itself.
    ASSERT_TRUE(platform::FindFile(At("music")));
    EXPECT_EQ(platform::FindFile(At("music"))->path, At("music"));
    EXPECT_EQ(platform::FindFile(At("Music"))->path, At("Music"));
    // No folder is spelled this way, so either of the two is a right answer, and the check of
    // folded->path further down accepts both.
    auto folded = platform::FindFile(At("MUSIC"));
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->entry.isDirectory);
    EXPECT_FALSE(folded->regular);
    // A FIFO is found, but is no regular file.
    ASSERT_EQ(::mkfifo(At("pipe.mid").c_str(), 0600), 0);
    ASSERT_TRUE(platform::FindFile(At("PIPE.mid")));
    EXPECT_FALSE(platform::FindFile(At("PIPE.mid"))->regular);
    EXPECT_TRUE(folded->path == At("music") || folded->path == At("Music")) << folded->path;

    EXPECT_FALSE(platform::FindFile(At("nothing.mid")));
    // A missing parent folder gives nothing, just as a missing file does.
    EXPECT_FALSE(platform::FindFile(At("gone/song.mid")));
}

// Look-ups ignoring case keep a folder's names between calls: every change made to the folder
// since, by any means, shows in the next look-up.
TEST_F(FsTest, FindFileSeesEveryChangeSinceTheLastLookUp) {
    namespace stdfs = std::filesystem;
    // Gives the name as it stands on disk, so a test sees both whether a file was found and which
    // spelling was. "(none)" stands for no result.
    auto found = [&](const std::string& name) -> std::string {
        auto f = platform::FindFile(At("book/" + name));
        return f ? f->entry.name : "(none)";
    };
    test::MakeDirs(At("book"));
    WriteFile(At("book/A.mid"), "a");
    EXPECT_EQ(found("a.mid"), "A.mid");
    // A change made right after a look-up can fall within the same tick of the file system's
    // clock, so the folder's modification time alone may not give it away.
    WriteFile(At("book/b.MID"), "b");
    EXPECT_EQ(found("B.mid"), "b.MID");
    stdfs::remove(At("book/A.mid"));
    EXPECT_EQ(found("a.mid"), "(none)");
    stdfs::rename(At("book/b.MID"), At("book/C.mid"));
    EXPECT_EQ(found("b.mid"), "(none)");
    EXPECT_EQ(found("c.MID"), "C.mid");
    // Another folder in its place, made anew or moved there.
    stdfs::remove_all(At("book"));
    // The path is the same but the folder is a new one, and a file system may give it the inode
    // number of the folder just removed. Names kept from the old folder must not come back: C.mid
    // is gone.
    test::MakeDirs(At("book"));
    WriteFile(At("book/D.mid"), "d");
    EXPECT_EQ(found("c.mid"), "(none)");
    EXPECT_EQ(found("d.mid"), "D.mid");
    test::MakeDirs(At("other"));
    WriteFile(At("other/E.mid"), "e");
    // Neither folder's contents change in these two renames, only which folder the path "book"
    // leads to. Names kept by path alone would still give D.mid here.
    stdfs::rename(At("book"), At("old"));
    stdfs::rename(At("other"), At("book"));
    EXPECT_EQ(found("d.mid"), "(none)");
    EXPECT_EQ(found("e.mid"), "E.mid");
    // Look-ups in another folder between.
    EXPECT_EQ(platform::FindFile(At("old/d.MID"))->entry.name, "D.mid");
    WriteFile(At("book/F.mid"), "f");
    EXPECT_EQ(found("f.mid"), "F.mid");
    // With the folder itself gone, the look-up must give nothing and not fall back on the names it
    // last knew.
    stdfs::remove_all(At("book"));
    EXPECT_EQ(found("e.mid"), "(none)");
}

// Against reading the folder every time: a run of creations, removals and renames in letter
// cases of all kinds, with a look-up after each.
TEST_F(FsTest, FindFileAgreesWithAFreshListingThroughManyChanges) {
    namespace stdfs = std::filesystem;
    test::MakeDirs(At("book"));
    const char* names[] = {"song.mid", "SONG.mid", "Song.MID", "tune.mid", "TUNE.MID",
                           "été.mid",  "ÉTÉ.mid",  "x",        "X",        "long name.mid"};
    // Reads the folder anew and collects each name equal to the one asked for but for case. There
    // can be several: with song.mid and SONG.mid on disk, a look-up of Song.MID may rightly give
    // either.
    auto fresh = [&](const std::string& name) {
        std::vector<std::string> equal;
        for (const auto& e : stdfs::directory_iterator(At("book"))) {
            if (platform::EqualsIgnoreCase(e.path().filename().string(), name))
                equal.push_back(e.path().filename().string());
        }
        return equal;
    };
    unsigned seed = 12345;
    // A small generator with a fixed seed, so each run makes the same changes and a failing step
    // can be repeated. The unsigned arithmetic wraps at 32 bits, and the upper half is used
    // because the low bits repeat after short periods. The first call turns 12345 into 3554416254;
    // shifted by 16 that is 54236, and modulo 10 it picks names[6].
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 600; ++step) {
        std::string a = names[next(10)];
        std::string b = names[next(10)];
        switch (next(3)) {
            case 0:
                WriteFile(At("book/" + a), a);
                break;
            case 1:
                // Removing a name that is not there returns false without throwing, so some steps
                // change nothing, and the look-up must hold then too.
                stdfs::remove(At("book/" + a));
                break;
            default:
                // A rename would silently replace an existing b, so it is done only onto a free
                // name. When a and b are the same name the second condition fails and nothing
                // happens.
                if (stdfs::exists(At("book/" + a)) && !stdfs::exists(At("book/" + b)))
                    stdfs::rename(At("book/" + a), At("book/" + b));
                break;
        }
        std::string look = names[next(10)];
        std::vector<std::string> equal = fresh(look);
        auto f = platform::FindFile(At("book/" + look));
        if (equal.empty()) {
            EXPECT_FALSE(f) << "step " << step << ": " << look;
        } else {
            ASSERT_TRUE(f) << "step " << step << ": " << look;
            EXPECT_NE(std::find(equal.begin(), equal.end(), f->entry.name), equal.end())
                << "step " << step << ": " << look << " found " << f->entry.name;
        }
    }
}

TEST_F(FsTest, MakeDirTellsAlreadyExistsFromFailure) {
    using platform::MakeDirResult;
    EXPECT_EQ(platform::MakeDir(At("Book1")), MakeDirResult::Made);
    EXPECT_TRUE(platform::IsDirectory(At("Book1")));
    EXPECT_EQ(platform::MakeDir(At("Book1")), MakeDirResult::AlreadyExists);
    WriteFile(At("file"), "");
    // Whatever holds the name counts as already existing, a plain file as well as a folder.
    EXPECT_EQ(platform::MakeDir(At("file")), MakeDirResult::AlreadyExists);
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_EQ(platform::MakeDir(At("no/parent")), MakeDirResult::Failed);
    {
        platform::ScopedFault fault([](platform::FileOp op, const std::string&) {
            return op == platform::FileOp::MakeDir;
        });
        EXPECT_EQ(platform::MakeDir(At("Book2")), MakeDirResult::Failed);
    }
    EXPECT_FALSE(platform::Exists(At("Book2")));
}

TEST_F(FsTest, RemoveDirRemovesOnlyEmptyFoldersAndDeleteFileOnlyFiles) {
    test::MakeDirs(At("empty"));
    test::MakeDirs(At("full"));
    WriteFile(At("full/a.mid"), "x");
    EXPECT_TRUE(platform::RemoveDir(At("empty")));
    EXPECT_FALSE(platform::RemoveDir(At("full")));
    // DeleteFile refuses a folder, and the listing at the end shows that the folder survived the
    // attempt.
    EXPECT_FALSE(platform::DeleteFile(At("full")));
    EXPECT_TRUE(platform::DeleteFile(At("full/a.mid")));
    EXPECT_FALSE(platform::DeleteFile(At("full/a.mid")));
    EXPECT_EQ(ListNames(home_.Path()), Names{"full/"});
}

TEST_F(FsTest, CopyKeepsEveryByteAndTheUsualPermissions) {
    std::string bytes;
    // 7 has no factor in common with 256, so each run of 256 bytes holds every byte value once,
    // zero included. A copy that stopped at a zero byte or changed some value would show.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 256);  // > one buffer
    WriteFile(At("from.mid"), bytes);
    EXPECT_TRUE(platform::CopyFileNoOverwrite(At("from.mid"), At("to.mid")));
    EXPECT_EQ(ReadFile(At("to.mid")), bytes);
    // umask() can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(At("to.mid").c_str(), &st), 0);
    // The copy must have the permissions of any newly made file: with a mask of 022, 0666 becomes
    // 0644. A file left with the 0600 that mkstemp gives would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(ListNames(home_.Path()), (Names{"from.mid", "to.mid"}));
}

TEST_F(FsTest, CopyNeverOverwrites) {
    WriteFile(At("from.mid"), "new");
    WriteFile(At("to.mid"), "old");
    test::MakeDirs(At("dir.mid"));
    EXPECT_FALSE(platform::CopyFileNoOverwrite(At("from.mid"), At("to.mid")));
    // A folder holding the destination name blocks the copy too; the file is not put inside it.
    EXPECT_FALSE(platform::CopyFileNoOverwrite(At("from.mid"), At("dir.mid")));
    EXPECT_EQ(ReadFile(At("to.mid")), "old");
    EXPECT_EQ(ListNames(home_.Path()), (Names{"dir.mid/", "from.mid", "to.mid"}));
}

// Bytes from memory take the way of a copy: every byte, never over anything, nothing left by
// a failure.
TEST_F(FsTest, WriteFileKeepsEveryByteAndNeverOverwrites) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 13 % 256);
    EXPECT_TRUE(platform::WriteFileNoOverwrite(At("new.mid"), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadFile(At("new.mid")), bytes);
    // A null pointer is allowed when the size is 0, and gives an empty file rather than a failure.
    EXPECT_TRUE(platform::WriteFileNoOverwrite(At("empty.mid"), nullptr, 0));
    EXPECT_EQ(ReadFile(At("empty.mid")), "");
    EXPECT_FALSE(platform::WriteFileNoOverwrite(At("new.mid"), "x", 1));
    EXPECT_EQ(ReadFile(At("new.mid")), bytes);
    EXPECT_FALSE(platform::WriteFileNoOverwrite(At("nowhere/a.mid"), "x", 1));
    {
        // Writing from memory answers to the same Copy fault as copying a file.
        platform::ScopedFault fault(
            [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Copy; });
        EXPECT_FALSE(platform::WriteFileNoOverwrite(At("b.mid"), "x", 1));
    }
    EXPECT_EQ(ListNames(home_.Path()), (Names{"empty.mid", "new.mid"}));
}

// Every way a copy fails leaves the destination folder as it was: no file, no partial copy.
TEST_F(FsTest, FailedCopyLeavesNoFile) {
    test::MakeDirs(At("dest"));
    test::MakeDirs(At("a_folder"));
    WriteFile(At("from.mid"), "bytes");
    // The source is missing; the source cannot be read (a folder opens but gives no bytes);
    // the destination folder is missing; the seam refuses the copy.
    EXPECT_FALSE(platform::CopyFileNoOverwrite(At("missing.mid"), At("dest/a.mid")));
    EXPECT_FALSE(platform::CopyFileNoOverwrite(At("a_folder"), At("dest/b.mid")));
    EXPECT_FALSE(platform::CopyFileNoOverwrite(At("from.mid"), At("nowhere/c.mid")));
    {
        platform::ScopedFault fault(
            [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Copy; });
        EXPECT_FALSE(platform::CopyFileNoOverwrite(At("from.mid"), At("dest/d.mid")));
    }
    EXPECT_EQ(ListNames(At("dest")), Names{});
    // The missing destination folder was not made along the way either.
    EXPECT_EQ(ListNames(home_.Path()), (Names{"a_folder/", "dest/", "from.mid"}));
}

// A finished file takes the new name itself where it can, and otherwise is copied; either way
// nothing is overwritten and the seam's copy fault stops it.
TEST_F(FsTest, PlaceRenamesOrCopiesButNeverOverwrites) {
    test::MakeDirs(At("book"));
    WriteFile(At("t1"), "one");
    EXPECT_TRUE(platform::PlaceFileNoOverwrite(At("t1"), At("book/a.mid")));
    EXPECT_EQ(ReadFile(At("book/a.mid")), "one");
    EXPECT_FALSE(platform::Exists(At("t1"))) << "renamed, not copied";

    WriteFile(At("t2"), "two");
    // The refused file has to stay where it was, since the steps below place t2 again.
    EXPECT_FALSE(platform::PlaceFileNoOverwrite(At("t2"), At("book/a.mid")));
    EXPECT_EQ(ReadFile(At("book/a.mid")), "one");
    {
        platform::ScopedFault fault(
            [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Copy; });
        EXPECT_FALSE(platform::PlaceFileNoOverwrite(At("t2"), At("book/b.mid")));
    }
    EXPECT_EQ(ListNames(At("book")), Names{"a.mid"});

    // A file with a second name is copied, so the other name keeps its own file.
    ASSERT_EQ(::link(At("t2").c_str(), At("t2-link").c_str()), 0);
    EXPECT_TRUE(platform::PlaceFileNoOverwrite(At("t2"), At("book/b.mid")));
    EXPECT_EQ(ReadFile(At("book/b.mid")), "two");
    EXPECT_TRUE(platform::Exists(At("t2")));
    struct stat placed, kept;
    ASSERT_EQ(::stat(At("book/b.mid").c_str(), &placed), 0);
    ASSERT_EQ(::stat(At("t2-link").c_str(), &kept), 0);
    // Both files are on one file system, so different inode numbers prove different files. After a
    // plain rename, book/b.mid and t2-link would be one file, and a change to either would show in
    // both.
    EXPECT_NE(placed.st_ino, kept.st_ino);
}

TEST_F(FsTest, PlaceCopiesAcrossFileSystems) {
    // Shared memory is its own file system wherever it exists.
    struct stat shm, home;
    // A rename cannot cross file systems, which forces the copy. The test is skipped when there is
    // no shared memory folder, when it cannot be written to, or when the home lies on that same
    // file system.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(At("").c_str(), &home) != 0 ||
        shm.st_dev == home.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to place from";
    // The process id keeps test runs at the same time from using one name. The file lies outside
    // home_, so the test unlinks it itself.
    std::string from = "/dev/shm/sorvane-place-" + std::to_string(::getpid());
    WriteFile(from, "across");
    EXPECT_TRUE(platform::PlaceFileNoOverwrite(from, At("c.mid")));
    EXPECT_EQ(ReadFile(At("c.mid")), "across");
    ::unlink(from.c_str());
    EXPECT_EQ(ListNames(home_.Path()), Names{"c.mid"});
}

TEST_F(FsTest, MoveNeverOverwrites) {
    WriteFile(At("a.mid"), "a");
    WriteFile(At("b.mid"), "b");
    EXPECT_FALSE(platform::MoveFileNoOverwrite(At("a.mid"), At("b.mid")));
    EXPECT_EQ(ReadFile(At("a.mid")), "a");
    EXPECT_EQ(ReadFile(At("b.mid")), "b");
    EXPECT_TRUE(platform::MoveFileNoOverwrite(At("a.mid"), At("c.mid")));
    EXPECT_EQ(ReadFile(At("c.mid")), "a");
    EXPECT_FALSE(platform::MoveFileNoOverwrite(At("gone.mid"), At("d.mid")));
    {
        platform::ScopedFault fault(
            [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Move; });
        EXPECT_FALSE(platform::MoveFileNoOverwrite(At("c.mid"), At("e.mid")));
    }
    EXPECT_EQ(ListNames(home_.Path()), (Names{"b.mid", "c.mid"}));
    // Another spelling of its own name is a rename, not a clash.
    EXPECT_TRUE(platform::MoveFileNoOverwrite(At("c.mid"), At("C.MID")));
    // The old spelling is gone, so this was a rename and not a second file beside the first.
    EXPECT_EQ(ListNames(home_.Path()), (Names{"C.MID", "b.mid"}));
}

TEST_F(FsTest, ClearReadOnlyGivesTheOwnerWritePermission) {
    WriteFile(At("a.mid"), "a");
    ASSERT_EQ(::chmod(At("a.mid").c_str(), 0444), 0);
    EXPECT_TRUE(platform::ClearReadOnly(At("a.mid")));
    struct stat st;
    ASSERT_EQ(::stat(At("a.mid").c_str(), &st), 0);
    // Only the owner's write bit is added, 0444 to 0644; group and others stay without it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(platform::ClearReadOnly(At("gone")));
}

// Removals and the read-only flag act on a link itself, never on what it points to.
TEST_F(FsTest, LinksAreRemovedAndClearedThemselvesNeverFollowed) {
    test::MakeDirs(At("target/inner"));
    WriteFile(At("target/kept.mid"), "k");
    WriteFile(At("target/inner/deep.mid"), "d");
    // Read-only on purpose: if ClearReadOnly followed the link to this file, the mode checked at
    // the end would be 0644 and not 0444.
    ASSERT_EQ(::chmod(At("target/kept.mid").c_str(), 0444), 0);
    test::MakeDirs(At("tree/sub"));
    WriteFile(At("tree/sub/a.mid"), "a");
    ASSERT_EQ(::symlink(At("target").c_str(), At("tree/sub/to_folder").c_str()), 0);
    ASSERT_EQ(::symlink(At("target/kept.mid").c_str(), At("tree/to_file.mid").c_str()), 0);
    ASSERT_EQ(::symlink(At("target").c_str(), At("folder_link").c_str()), 0);

    EXPECT_TRUE(platform::ClearReadOnly(At("tree/to_file.mid")));
    EXPECT_TRUE(platform::IsSymbolicLink(At("folder_link")));
    EXPECT_FALSE(platform::IsSymbolicLink(At("target")));
    // DeleteFile refuses a real folder, but a link to one is removed like a file.
    EXPECT_TRUE(platform::DeleteFile(At("folder_link")));
    // The tree holds a link to a folder with files in it. A removal that went down through the
    // link would take deep.mid with it.
    EXPECT_TRUE(platform::RemoveTree(At("tree")));
    EXPECT_TRUE(platform::RemoveTree(At("tree")));  // nothing left to remove
    EXPECT_EQ(ListNames(home_.Path()), (Names{"target/"}));
    EXPECT_EQ(ListNames(At("target")), (Names{"inner/", "kept.mid"}));
    EXPECT_EQ(ReadFile(At("target/inner/deep.mid")), "d");
    struct stat st;
    ASSERT_EQ(::stat(At("target/kept.mid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Two names swap in one step; a rename over replaces its target.
TEST_F(FsTest, ExchangeNamesAndRenameOver) {
    WriteFile(At("a.pdb"), "a");
    test::MakeDirs(At("folder"));
    // A file and a folder are swapped because a plain rename cannot put either over the other.
    if (!platform::ExchangeNames(At("a.pdb"), At("folder")))
        GTEST_SKIP() << "this file system cannot swap names";
    EXPECT_TRUE(platform::IsDirectory(At("a.pdb")));
    EXPECT_EQ(ReadFile(At("folder")), "a");
    // Both names must exist, and a failed swap leaves the first as it was.
    EXPECT_FALSE(platform::ExchangeNames(At("folder"), At("missing")));
    WriteFile(At("b.pdb"), "b");
    // This works because the swap has left a file under the name "folder"; a file cannot be
    // renamed over a real folder.
    EXPECT_TRUE(platform::RenameOver(At("b.pdb"), At("folder")));
    EXPECT_EQ(ReadFile(At("folder")), "b");
    EXPECT_EQ(ListNames(home_.Path()), (Names{"a.pdb/", "folder"}));
}

TEST_F(FsTest, HasSubdirectoryStopsAtTheFirstFolder) {
    test::MakeDirs(At("files"));
    WriteFile(At("files/a.mid"), "");
    test::MakeDirs(At("nested/sub"));
    test::MakeDirs(At("linked"));
    // A link to a folder counts as a subfolder, so "linked" has one without holding a real folder.
    ASSERT_EQ(::symlink(At("nested").c_str(), At("linked/to_folder").c_str()), 0);
    EXPECT_FALSE(platform::HasSubdirectory(At("files")));
    EXPECT_TRUE(platform::HasSubdirectory(At("nested")));
    EXPECT_TRUE(platform::HasSubdirectory(At("linked")));
    EXPECT_FALSE(platform::HasSubdirectory(At("missing")));
    test::MakeDirs(At("hiding/.cache"));
    EXPECT_TRUE(platform::HasSubdirectory(At("hiding")));
    // With true as second argument, folders whose names begin with a dot are not counted; by
    // default they are.
    EXPECT_FALSE(platform::HasSubdirectory(At("hiding"), true));
    EXPECT_TRUE(platform::HasSubdirectory(At("nested"), true));
}

TEST_F(FsTest, WorkingDirectoryFollowsAndRefusesMissingFolders) {
    test::MakeDirs(At("here"));
    EXPECT_TRUE(platform::SetWorkingDir(At("here")));
    EXPECT_EQ(platform::GetWorkingDir(), At("here"));
    // A refused change leaves the working directory where the last good call put it.
    EXPECT_FALSE(platform::SetWorkingDir(At("gone")));
    EXPECT_EQ(platform::GetWorkingDir(), At("here"));
}

TEST(PathNames, TitleBaseNameAndJoin) {
    // Only the part from the last dot on is cut off.
    EXPECT_EQ(platform::FileTitle("x.y.mid"), "x.y");
    EXPECT_EQ(platform::FileTitle("song.MID"), "song");
    EXPECT_EQ(platform::FileTitle("no_dot"), "no_dot");
    EXPECT_EQ(platform::BaseName("/a/b/c.mid"), "c.mid");
    EXPECT_EQ(platform::BaseName("c.mid"), "c.mid");
    EXPECT_EQ(platform::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("/", "b"), "/b");
    // An empty folder adds no slash, so the name stays relative and does not become "/b".
    EXPECT_EQ(platform::JoinPath("", "b"), "b");
}

}  // namespace
