/*
 * Moves a conversion's bytes between disk and memory at both ends, and puts failures into words. A
 * source is read under a size limit and its outcome reduced to three results, which the path
 * interface reduces further to bytes or nothing. A result goes into a new file that takes the
 * destination's name only as the last step, so an earlier failure leaves that name as it was.
 */
#include "midi/conversion_files.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "midi/smf_reader.h"
#include "platform/error_text.h"
#include "platform/fault.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/read_file.h"
#include "ui/message_box.h"

namespace midi {

namespace {

constexpr const char* kOpenFailed = "Failed to open a file.\n";

}  // namespace

SourceRead ReadSourceFile(const std::string& path, std::vector<unsigned char>& bytes,
                          std::string* why) {
    platform::FileBytes file = platform::ReadFileBytes(path, kMaxConversionSource);
    // Moved before the result is looked at, so the caller's old contents are replaced on failure
    // too.
    bytes = std::move(file.bytes);
    switch (file.result) {
        case platform::FileRead::Read:
            return SourceRead::Read;
        // Returns without setting `why`; only the two unreadable cases reach the code below.
        case platform::FileRead::TooLarge:
            return SourceRead::TooLarge;
        case platform::FileRead::CannotOpen:
        case platform::FileRead::CannotRead:
            break;
    }
    if (why)
        *why = platform::WhyNotRead(file);
    // The caller may still ask errno for the system's reason.
    errno = file.error;
    return SourceRead::NotReadable;
}

std::string WhyNotConverted(const std::vector<unsigned char>& bytes) {
    SmfFile smf = ReadSmf(bytes);
    if (smf.problem.empty() && smf.trackCount == 0)
        return "its header declares no track";
    std::string problem = smf.FirstProblem();
    return problem.empty() ? "" : "it is damaged: " + problem;
}

std::optional<std::vector<unsigned char>> ReadConversionSource(const std::string& path) {
    std::vector<unsigned char> bytes;
    // A source that is too large ends here with the same line as a missing one.
    if (ReadSourceFile(path, bytes) != SourceRead::Read) {
        std::fputs(kOpenFailed, stdout);
        return std::nullopt;
    }
    return bytes;
}

bool WriteConversionResult(const std::vector<unsigned char>& bytes,
                           const std::string& destinationPath, const std::string& module,
                           const ui::Dialog* owner) {
    if (platform::ShouldFail(platform::FileOp::Open, destinationPath)) {
        std::fputs(kOpenFailed, stdout);
        return false;
    }
    std::string name = platform::BaseName(destinationPath);
    // Cutting the base name off leaves the folder with its slash: "/songs/a.mid" is 12 characters
    // less 5, giving "/songs/".
    std::optional<platform::NewFile> file =
        platform::NewFile::Create(destinationPath.substr(0, destinationPath.size() - name.size()));
    if (!file) {
        ui::MessageBoxWithDetail("Failed to create temp files in module '" + module + "'",
                                 platform::ErrorText(), "ERROR", ui::Buttons::Ok, ui::Icon::None,
                                 owner);
        return false;
    }
    if (!file->Write(bytes.data(), bytes.size()))
        return false;
    if (!file->LinkReplacing(destinationPath)) {
        std::fputs(kOpenFailed, stdout);
        return false;
    }
    return true;
}

}  // namespace midi
