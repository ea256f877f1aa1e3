// The names that songs written into a folder take: a song's own name when no song there has
// it (letter case ignored, as the song list looks names up), else the first free of "name 2",
// "name 3", ...
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pdb {

class FreeSongNames {
  public:
    // Takes the titles of everything in `folder` whose name ends in ".mid" (any letter case):
    // a folder or a link of such a name holds the name as a song file would.
    explicit FreeSongNames(const std::string& folder);

    // `name` when it is free; otherwise the first free of "name 2", "name 3", ..., the name cut
    // to make room and its InvalidNameChars made "_", so that it is a name Copy As would accept.
    // The name stays free until Take.
    std::string Free(const std::string& name);
    void Take(const std::string& name);
    bool Taken(const std::string& name) const;

  private:
    std::unordered_set<std::string> folded_;  // the names taken, in upper case
    // The first number not yet known to be taken, for each stem (in upper case) and width of
    // number. Names are taken and never given back, so the numbers below it are never looked
    // at again: a thousand songs of one name cost a thousand looks, not half a million.
    std::unordered_map<std::string, std::uint64_t> nextNumber_;
};

}  // namespace pdb
