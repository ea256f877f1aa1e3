/*
 * Turns the raw bytes of a child program's two streams into lines and draws from them the errors,
 * the reason, the Palm user and the files taken. Take collects each stream apart, since pieces may
 * end anywhere, and hands each ended line to Line; Finish hands over what is left without a line
 * end. Lines of the standard output also go through FollowInstalls, whose open file outlives a
 * line.
 */
#include "hotsync/pilot_link_output.h"

#include <algorithm>

namespace hotsync {

namespace {

constexpr std::string_view kInstalling = "Installing '";
constexpr std::string_view kInstallingEnd = "'... ";
constexpr std::string_view kTaken = "KiB total.";
constexpr std::string_view kPalmUser = "Palm user: ";
constexpr std::string_view kErrorPrefixes[] = {"ERROR:", "CANCEL:"};
constexpr std::string_view kReasonPrefixes[] = {"ERROR:", "CANCEL:", "Unable to", "Error "};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
bool StartsWithAny(std::string_view text, const std::string_view (&prefixes)[N]) {
    for (std::string_view prefix : prefixes) {
        if (StartsWith(text, prefix))
            return true;
    }
    return false;
}

std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

// taken_ is sized from the member, as the parameter has been moved from; this needs sent_ declared
// before taken_.
PilotLinkOutput::PilotLinkOutput(std::vector<std::string> sent)
    : sent_(std::move(sent)), taken_(sent_.size(), false) {}

void PilotLinkOutput::Take(platform::OutputStream stream, std::string_view bytes) {
    Stream& s = stream == platform::OutputStream::Output ? output_ : errors_;
    // A progress line goes on after a carriage return: each part is a line of its own.
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        s.line.append(bytes.substr(0, end));
        // Keeps the tail, where "KiB total." would stand, and remembers until the line ends that
        // its beginning is gone.
        if (s.line.size() > kPilotLinkLineLimit) {
            s.line.erase(0, s.line.size() - kPilotLinkLineLimit);
            s.cut = true;
        }
        if (end == std::string_view::npos)
            return;
        Line(stream, s.line, s.cut);
        s.line.clear();
        s.cut = false;
        bytes.remove_prefix(end + 1);
    }
}

void PilotLinkOutput::Finish() {
    for (platform::OutputStream stream :
         {platform::OutputStream::Output, platform::OutputStream::Errors}) {
        Stream& s = stream == platform::OutputStream::Output ? output_ : errors_;
        if (!s.line.empty())
            Line(stream, s.line, s.cut);
        s.line.clear();
        s.cut = false;
    }
}

void PilotLinkOutput::Line(platform::OutputStream stream, const std::string& line, bool cut) {
    const bool onOutput = stream == platform::OutputStream::Output;
    if (onOutput)
        FollowInstalls(line, cut);
    // A line of blanks only gives npos, which min turns into the line's length, so the text is
    // empty rather than out of range.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view text = std::string_view(line).substr(indent);
    if (onOutput && StartsWith(text, kPalmUser))
        palmUser_ = std::string(text.substr(kPalmUser.size()));
    if (StartsWithAny(text, kErrorPrefixes))
        sawError_ = true;
    if (StartsWithAny(text, kReasonPrefixes)) {
        reason_ = std::string(TrimmedEnd(text));
        reasonGoesOn_ = !onOutput && StartsWith(text, "ERROR:");
        return;
    }
    if (onOutput || text.empty())
        return;
    // "   ERROR: Insufficient space ..." goes on in "          We needed ...".
    if (reasonGoesOn_ && indent > 3)
        reason_ += " " + std::string(TrimmedEnd(text));
    // At most one line is joined to a reason. Blank lines have returned above and leave the flag
    // set, so they do not part an error from its continuation.
    reasonGoesOn_ = false;
}

// An open file is carried over carriage returns: after "Installing 'a'... Installing 'b'... ", a
// progress line and "3 KiB total.", only b is marked, because its start replaced a's.
void PilotLinkOutput::FollowInstalls(const std::string& line, bool cut) {
    // What began before the part that was dropped cannot be told.
    if (cut)
        installing_.reset();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = line.find(kInstalling, pos);
        const std::size_t taken = line.find(kTaken, pos);
        if (start == std::string::npos && taken == std::string::npos)
            return;
        // npos is the largest value, so a mark that is absent counts as the later one and the one
        // present is handled first.
        if (taken < start) {
            if (installing_)
                taken_[*installing_] = true;
            installing_.reset();
            pos = taken + kTaken.size();
            continue;
        }
        pos = start + kInstalling.size();
        // "Installing 'NAME'... " starts a file; the progress lines, "Installing 'NAME' ...",
        // only go on with it.
        const std::string_view rest = std::string_view(line).substr(pos);
        // The closing quote and dots must follow the name, so "a" does not match "a.pdb". A name
        // sent twice goes to its first entry not yet taken.
        for (std::size_t i = 0; i < sent_.size(); ++i) {
            if (!taken_[i] && StartsWith(rest, sent_[i]) &&
                StartsWith(rest.substr(sent_[i].size()), kInstallingEnd)) {
                installing_ = i;
                pos += sent_[i].size() + kInstallingEnd.size();
                break;
            }
        }
    }
}

}  // namespace hotsync
