// Stand-ins for pilot-link's pilot-install-user and pilot-xfer, put on PATH by a test: they
// write down their arguments and answer as the real ones do (the device's user, "ERROR:" lines
// with status 0, no device at all), as the environment variables FAKE_* ask.
#pragma once

#include <sys/stat.h>

#include "hotsync_fixture.h"

namespace hotsync_test {

// Writes its arguments one per line, then answers as $FAKE_DEVICE says: "none" waits for a
// handheld that never comes; otherwise it names $FAKE_PALM_USER.
inline constexpr const char* kFakeInstallUser = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG/pilot-install-user.args"
if [ "$FAKE_DEVICE" = none ]; then exec sleep 60; fi
echo "   Listening for incoming connection on usb:... connected!"
echo ""
echo "   Palm user: $FAKE_PALM_USER" | sed 's/^   //'
echo "   UserID:    4711"
)";

// Installs "each file" and says so; with $FAKE_XFER=errors it fails them as pilot-xfer does,
// on its standard error and with status 0.
inline constexpr const char* kFakeXfer = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG/pilot-xfer.args"
while [ $# -gt 0 ] && [ "$1" != -i ]; do shift; done
shift
for f in "$@"; do
  printf "Installing '%s'... " "$f"
  if [ "$FAKE_XFER" = errors ]; then
    echo "ERROR: Unable to install '$f'. Error -5" >&2
  else
    echo "OK"
  fi
done
exit 0
)";

// Our install library with a user "Alice" whose queue the test fills, and the stand-ins on PATH.
class FakePilotLinkTest : public OurLibraryTest {
  protected:
    void SetUp() override {
        OurLibraryTest::SetUp();
        bin_ = Root() + "/bin";
        log_ = Root() + "/log";
        std::filesystem::create_directories(log_);
        WriteProgram("pilot-install-user", kFakeInstallUser);
        WriteProgram("pilot-xfer", kFakeXfer);
        // Only absolute folders count: "." and the empty entry would be the browsed folder.
        env_.Set("PATH", ".::" + bin_ + ":/usr/bin:/bin");
        env_.Set("FAKE_LOG", log_);
        env_.Set("FAKE_PALM_USER", "Alice");
        env_.Set("FAKE_DEVICE", std::nullopt);
        env_.Set("FAKE_XFER", std::nullopt);
    }
    void WriteProgram(const std::string& name, const std::string& text) {
        std::string path = MakeFile("bin/" + name, text);
        ::chmod(path.c_str(), 0755);
    }
    // Queues a Book's two databases for `user`; their queue folder.
    std::string Queue(const std::string& user) {
        std::filesystem::create_directories(dataDir_ + "/" + user);
        const std::string song = MakeFile("Rock/Rock.pdb", "songs");
        const std::string chunks = MakeFile("Rock/Rock      data.pdb", "chunks");
        EXPECT_EQ(libs_->InstallFile(user.c_str(), song.c_str()), 0);
        EXPECT_EQ(libs_->InstallFile(user.c_str(), chunks.c_str()), 0);
        return dataDir_ + "/" + user + "/install";
    }
    // What a stand-in was run with, one argument a line; "" when it did not run.
    std::string ArgsOf(const std::string& program) {
        return test::ReadFile(log_ + "/" + program + ".args");
    }

    std::string bin_, log_;
};

}  // namespace hotsync_test
