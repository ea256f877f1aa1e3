// Stand-ins for pilot-link's pilot-install-user and pilot-xfer (0.15.0), put on PATH by a test:
// they write down their arguments and print what the real programs print, byte for byte, on the
// stream each uses, with its exit status. Each printf below quotes the line of pilot-link's
// source it stands for. The environment variables FAKE_* choose the handheld's answers.
#pragma once

#include <sys/stat.h>

#include "hotsync_fixture.h"

namespace hotsync_test {

// The port as pilot-link's plu_connect takes it (-p, else $PILOTPORT), and its two failures
// before a handheld is looked for: no port at all, and a port it cannot bind ("usb:" on a
// pilot-link without USB support, as the usual Linux build is; $FAKE_UNBINDABLE for others).
inline constexpr const char* kFakePortCheck = R"sh(port="$PILOTPORT"
prev=
for a in "$@"; do
  if [ "$prev" = -p ] || [ "$prev" = --port ]; then port="$a"; fi
  prev="$a"
done
if [ -z "$port" ]; then
  # userland.c: fprintf(stderr, "\n   Unable to determine port to bind\n"
  #                             "   Please use --help for more information\n\n");
  printf '\n   Unable to determine port to bind\n   Please use --help for more information\n\n' >&2
  exit $FAIL_STATUS
fi
if [ "$port" = usb: ] || [ "$port" = "$FAKE_UNBINDABLE" ]; then
  # userland.c: fprintf(stderr, "   Unable to bind to port: %s\n"
  #                             "   Please use --help for more information\n\n", plu_port);
  printf '   Unable to bind to port: %s\n   Please use --help for more information\n\n' "$port" >&2
  exit $FAIL_STATUS
fi
# pi_accept_to waits for a handheld, whatever -t says.
if [ "$FAKE_DEVICE" = none ]; then exec sleep 60; fi
)sh";

// pilot-install-user -l: the handheld's user ($FAKE_PALM_USER). It returns -1 from main when it
// cannot connect: status 255.
inline const std::string kFakeInstallUser = std::string(R"sh(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG/pilot-install-user.args"
FAIL_STATUS=255
)sh") + kFakePortCheck + R"sh(
# pilot-install-user.c: printf("   Palm user: %s\n", User.username);
printf '   Palm user: %s\n' "$FAKE_PALM_USER"
# pilot-install-user.c: printf("   UserID:    %lu\n\n", User.userID);
printf '   UserID:    %s\n\n' 4711
exit 0
)sh";

// pilot-xfer -i FILE...: installs each file, as the handheld's $FAKE_XFER allows: "" takes
// all, "refuse" refuses every database (a full handheld), "refuse-second" only the second,
// "burst" prints 20,000 lines on standard error before refusing, "linger" leaves a process
// running in its group (its id in $FAKE_LOG/linger.pid). It returns 1 from main when it cannot
// connect, and 0 whatever the installs gave.
inline const std::string kFakeXfer = std::string(R"sh(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG/pilot-xfer.args"
FAIL_STATUS=1
)sh") + kFakePortCheck + R"sh(
while [ $# -gt 0 ] && [ "$1" != -i ]; do shift; done
shift
if [ "$FAKE_XFER" = linger ]; then
  sleep 300 > /dev/null 2>&1 &
  echo $! > "$FAKE_LOG/linger.pid"
fi
if [ "$FAKE_XFER" = burst ]; then
  yes "   a line of pilot-link's own chatter" | head -n 20000 >&2
fi
n=0
total=0
for f in "$@"; do
  n=$((n+1))
  if [ ! -r "$f" ]; then
    # pilot-xfer.c: fprintf(stderr,"   ERROR: Unable to open '%s'!\n", filename);
    printf "   ERROR: Unable to open '%s'!\n" "$f" >&2
    continue
  fi
  base=${f##*/}
  # pilot-xfer.c: fprintf(stdout, "   Installing '%s'... ", basename);
  printf "   Installing '%s'... " "$base"
  if [ "$FAKE_XFER" = refuse ] || [ "$FAKE_XFER" = burst ] ||
     { [ "$FAKE_XFER" = refuse-second ] && [ $n = 2 ]; }; then
    # pilot-xfer.c: fprintf(stderr, "\n   ERROR: pi_file_install failed "
    #                               "(%i, PalmOS 0x%04x).\n", pi_error(sd), pi_palmos_error(sd));
    printf '\n   ERROR: pi_file_install failed (%d, PalmOS 0x%04x).\n' -301 16 >&2
    continue
  fi
  size=$(wc -c < "$f")
  total=$((total+size))
  # pilot-xfer.c (install_progress):
  #   fprintf(stdout,"\r   Installing '%s' ... (%d bytes)",filename,progress->transferred_bytes);
  printf "\r   Installing '%s' ... (%d bytes)" "$base" "$size"
  # pilot-xfer.c: printf("   %ld KiB total.\n", totalsize/1024);
  printf '   %d KiB total.\n' $((total/1024))
done
# pilot-xfer.c: const char *gracias = "\n   Thank you for using pilot-link.\n"; puts(gracias);
printf '\n   Thank you for using pilot-link.\n\n'
exit 0
)sh";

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
        env_.Set("FAKE_UNBINDABLE", std::nullopt);
        env_.Set("PILOTPORT", "net:any");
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
