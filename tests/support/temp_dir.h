// A new empty folder for a test or a benchmark in the system's temporary folder (TMPDIR, else
// /tmp; never TMP, which tests point at folders of their own), removed with everything in it
// at the end.
#pragma once

#include <string>

namespace test {

class TempDir {
  public:
    // The folder's name is `prefix` and six random characters, so that a folder a crashed run
    // left behind says whose it was.
    explicit TempDir(const std::string& prefix = "sorvane-test");
    // The same in `parent` (a memory-backed folder, say) in place of the temporary folder.
    TempDir(const std::string& prefix, const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
};

}  // namespace test
