// What pilot-link's programs print, read as they print it. Every line is indented by three
// blanks; pilot-xfer -i prints to its standard output, for each file it could open,
//
//   "   Installing 'NAME'... "                              (no line break), then while sending
//   "\r   Installing 'NAME' ... (N bytes)"                   and once the handheld took it
//   "   N KiB total.\n"
//
// so a file that failed leaves its "Installing" unended and the next file's follows on the same
// line. Its failures go to standard error ("   ERROR: Unable to open 'FILE'!", "\n   ERROR:
// pi_file_install failed (-301, PalmOS 0x0010).", "   ERROR: Insufficient space to install this
// file on your Palm." with "          We needed N and only had M available.." below), and it
// exits 0 all the same. Both programs say why they could not reach a handheld on standard error
// ("   Unable to determine port to bind", "   Unable to bind to port: usb:") and exit with 255
// (pilot-install-user) or 1 (pilot-xfer). pilot-install-user -l prints "   Palm user: NAME".
//
// Lines are read whatever their length, keeping at most kPilotLinkLineLimit bytes of one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"

namespace hotsync {

inline constexpr std::size_t kPilotLinkLineLimit = 65536;

class PilotLinkOutput {
  public:
    // `sent`: the base names of the files a pilot-xfer -i run was given, in order.
    explicit PilotLinkOutput(std::vector<std::string> sent = {});

    // What the program printed next on `stream`; Finish once it has ended.
    void Take(platform::OutputStream stream, std::string_view bytes);
    void Finish();

    // Whether any line on either stream was an "ERROR:" or "CANCEL:" line.
    bool SawError() const { return sawError_; }
    // The last line that says why something failed ("ERROR: ...", "CANCEL: ...",
    // "Unable to ...", "Error ..."), without its blanks, with the indented line that goes on
    // from it; "" when none.
    const std::string& Reason() const { return reason_; }
    // The user named by "Palm user: NAME".
    const std::optional<std::string>& PalmUser() const { return palmUser_; }
    // For each file sent, whether the handheld took it: its "Installing" ended in "KiB total.".
    const std::vector<bool>& Taken() const { return taken_; }

  private:
    struct Stream {
        std::string line;  // the line read so far
        bool cut = false;  // its beginning was dropped: it was too long
    };
    void Line(platform::OutputStream stream, const std::string& line, bool cut);
    void FollowInstalls(const std::string& line, bool cut);

    std::vector<std::string> sent_;
    std::vector<bool> taken_;
    std::optional<std::size_t> installing_;  // the file whose "Installing" is not ended yet
    Stream output_, errors_;
    bool sawError_ = false;
    std::string reason_;
    bool reasonGoesOn_ = false;  // the last line was a reason an indented line may go on from
    std::optional<std::string> palmUser_;
};

}  // namespace hotsync
