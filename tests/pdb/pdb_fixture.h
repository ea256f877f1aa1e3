// A temporary home with Books for the database tests, a scripted host that records message
// boxes, and checks made after every test: the working directory is back where it was and no
// temporary file is left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "workspace/book_places.h"

namespace pdb_test {

using midi_test::Bytes;

class PdbFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The places of a Book of the test's home.
    workspace::BookPlaces Places(const std::string& book) const {
        return workspace::BookPlaces::Of(home_.Path(), book);
    }
    // Makes the Book's folder and returns it.
    std::string MakeBook(const std::string& book);
    void AddSong(const std::string& book, const std::string& fileName, const Bytes& bytes);
    Bytes Read(const std::string& path) const;
    // The message boxes shown, as "[caption] text" lines.
    std::vector<std::string> BoxLines() const;

    test::TempHome home_;
    test::ScopedEnv env_;
    test::ScriptedHost host_;
    std::string tmpDir_;      // TMP for the test: the temporary files land here
    std::string scratchCwd_;  // the working directory during the test
};

}  // namespace pdb_test
