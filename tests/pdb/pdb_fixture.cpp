/*
 * Gives the test a TMP folder and a working directory of its own under the temporary home, then
 * checks at the end that both are empty and that the process is still in that directory. The
 * folders are made before TMP and the process are pointed at them. The helpers find a Book by its
 * name under the home's path.
 */
#include "pdb/pdb_fixture.h"

#include "platform/paths.h"

namespace pdb_test {

void PdbFixture::SetUp() {
    tmpDir_ = home_.Songs() + "/tmp";
    scratchCwd_ = home_.Songs() + "/cwd";
    test::MakeDirs(tmpDir_);
    test::MakeDirs(scratchCwd_);
    env_.Set("TMP", tmpDir_);
    ASSERT_TRUE(platform::SetWorkingDir(scratchCwd_));
}

void PdbFixture::TearDown() {
    EXPECT_EQ(platform::GetWorkingDir().value_or("(unreadable)"), scratchCwd_)
        << "the working directory was not restored";
    EXPECT_EQ(test::ListNames(tmpDir_), std::vector<std::string>{})
        << "temporary files were left behind";
    EXPECT_EQ(test::ListNames(scratchCwd_), std::vector<std::string>{})
        << "files landed in the working directory";
}

std::string PdbFixture::MakeBook(const std::string& book) {
    std::string folder = home_.Path() + "/" + book;
    test::MakeDirs(folder);
    return folder;
}

void PdbFixture::AddSong(const std::string& book, const std::string& fileName, const Bytes& bytes) {
    ASSERT_TRUE(midi_test::WriteFileBytes(home_.Path() + "/" + book + "/" + fileName, bytes));
}

Bytes PdbFixture::Read(const std::string& path) const {
    // An unreadable file gives empty bytes, not a failure, so here it looks the same as an empty
    // one.
    return midi_test::ReadFileBytes(path).value_or(Bytes{});
}

std::vector<std::string> PdbFixture::BoxLines() const {
    return test::BoxLines(host_.Boxes());
}

}  // namespace pdb_test
