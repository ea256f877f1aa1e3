#include "midi/conversion_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "midi/smf_reader.h"
#include "platform/error_text.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kOpenFailed = "Failed to open a file.\n";

}  // namespace

SourceRead ReadSourceFile(const std::string& path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::FILE* in = platform::OpenRegularFile(path);
    if (!in)
        return SourceRead::NotReadable;
    struct stat st;
    SourceRead result = SourceRead::Read;
    if (::fstat(::fileno(in), &st) != 0) {
        result = SourceRead::NotReadable;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxConversionSource) {
        result = SourceRead::TooLarge;
    } else {
        // The size is where reading is expected to end; a file that grew meanwhile is read to
        // the bound and no further.
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        bytes.resize(got);
        int c;
        while (result == SourceRead::Read && (c = std::getc(in)) != EOF) {
            if (bytes.size() == kMaxConversionSource)
                result = SourceRead::TooLarge;
            else
                bytes.push_back(static_cast<unsigned char>(c));
        }
        if (std::ferror(in))
            result = SourceRead::NotReadable;
    }
    std::fclose(in);
    if (result != SourceRead::Read)
        bytes.clear();
    return result;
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
