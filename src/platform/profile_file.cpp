#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/error_text.h"
#include "platform/fault.h"
#include "platform/folder_listing.h"
#include "platform/folder_lock.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/read_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A settings file is a few lines; one larger than this is not read (nor written over). The
// reason a failed write gives names it.
constexpr std::size_t kMostSettingsBytes = std::size_t{16} * 1024 * 1024;

// One line of the file: its text and the line end it had ("\r\n", "\n", or none for a last
// line without one). A rewrite gives every line back the bytes it had.
struct Line {
    std::string text;
    std::string end;
};

struct Lines {
    std::string byteOrderMark;  // kept at the start of a rewrite; editors write one
    std::vector<Line> lines;
    std::string newLineEnd = "\n";  // for lines the program adds: the first line's end
};

Lines SplitLines(std::string content) {
    Lines result;
    if (content.starts_with(kByteOrderMark)) {
        result.byteOrderMark = kByteOrderMark;
        content.erase(0, kByteOrderMark.size());
    }
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        Line line;
        if (end == std::string::npos) {
            line.text = content.substr(start);
            end = content.size();
        } else {
            line.text = content.substr(start, end - start);
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
        }
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    if (!result.lines.empty() && !result.lines.front().end.empty())
        result.newLineEnd = result.lines.front().end;
    return result;
}

// The file's lines; nullopt, with *error saying why, when the file exists but cannot be read.
// A missing file has none.
std::optional<Lines> ReadLines(const std::string& file, std::string* error = nullptr) {
    const FileBytes read = ReadFileBytes(file, kMostSettingsBytes);
    if (read.result == FileRead::CannotOpen && !Exists(file))
        return Lines{};
    if (read.result != FileRead::Read) {
        errno = read.result == FileRead::TooLarge ? EFBIG : read.error;
        if (error) {
            *error = read.result == FileRead::TooLarge
                         ? "It is larger than 16 MB, too large for a settings file"
                     : !read.notAFile.empty() ? "It is " + read.notAFile
                                              : ErrorText();
        }
        return std::nullopt;
    }
    return SplitLines(std::string(read.bytes.begin(), read.bytes.end()));
}

// The section name when the line is a section header ("[name]").
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key when the line is "key=value".
std::optional<std::string> KeyOf(const std::string& line) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::optional<std::string> Lookup(const std::string& file, const std::string& section,
                                  const std::string& key) {
    auto read = ReadLines(file);
    if (!read)
        return std::nullopt;
    bool inSection = false;
    for (const Line& line : read->lines) {
        if (auto s = SectionOf(line.text)) {
            inSection = EqualsIgnoreCase(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        auto k = KeyOf(line.text);
        if (k && EqualsIgnoreCase(*k, key)) {
            std::string value = Trim(line.text.substr(line.text.find('=') + 1));
            // A value in matching quotes is read without them, so a quoted value and a bare
            // one read the same.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

// Sets the key in `lines`: in place when the section has it, else after the section's last
// entry, else in a new section at the end.
void SetKey(Lines& read, const std::string& section, const std::string& key,
            const std::string& value) {
    std::vector<Line>& lines = read.lines;
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> lastInSection;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i].text)) {
            if (sectionLine)
                break;
            if (EqualsIgnoreCase(*s, section))
                sectionLine = i;
            continue;
        }
        if (!sectionLine)
            continue;
        auto k = KeyOf(lines[i].text);
        if (k && EqualsIgnoreCase(*k, key)) {
            lines[i].text = *k + "=" + value;  // the key keeps its stored spelling
            return;
        }
        if (!Trim(lines[i].text).empty())
            lastInSection = i;
    }
    std::vector<Line> added;
    if (!sectionLine)
        added.push_back(Line{"[" + section + "]", read.newLineEnd});
    added.push_back(Line{key + "=" + value, read.newLineEnd});
    const std::size_t at = sectionLine ? lastInSection.value_or(*sectionLine) + 1 : lines.size();
    // A last line without a line end gets one, so that the new line starts a line of its own.
    if (at > 0 && lines[at - 1].end.empty())
        lines[at - 1].end = read.newLineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

std::string Folder(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The partial files of `file` are named ".<name>.partial-..." beside it: hidden, and unique
// to one write.
std::string PartialPrefix(const std::string& file) {
    return "." + BaseName(file) + ".partial-";
}

// A partial file there while the lock is held belongs to a writer that was killed on the way.
void RemoveStalePartials(const std::string& file) {
    const std::string folder = Folder(file);
    for (const DirEntry& e : ListDir(folder, PartialPrefix(file) + "*")) {
        if (!e.isDirectory)
            DeleteFile(JoinPath(folder, e.name));
    }
}

}  // namespace

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t capacity) {
    std::string value = Lookup(file, section, key).value_or(defaultValue);
    if (capacity == 0)
        return {};
    return Utf8LeftBytes(value, capacity - 1);
}

int ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue) {
    auto value = Lookup(file, section, key);
    if (!value)
        return defaultValue;
    const std::string& v = *value;
    std::size_t i = 0;
    bool negative = false;
    if (i < v.size() && v[i] == '-') {
        negative = true;
        ++i;
    }
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        if (n > 0x7FFFFFFF)
            n = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -n : n);
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value, std::string* reason) {
    std::string why;
    auto fail = [&](int error) {
        if (reason)
            *reason = why.empty() ? ErrorText(error) : why;
        errno = error;
        return false;
    };
    // A line break in any part would start a line of its own: another key or section.
    for (const std::string* part : {&section, &key, &value}) {
        if (part->find_first_of("\r\n") != std::string::npos)
            return fail(EINVAL);
    }
    if (key.find('=') != std::string::npos)
        return fail(EINVAL);
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    if (ShouldFail(FileOp::Open, file))
        return fail(errno);
    // A settings file that is a link to the user's own copy stays a link: the copy is what
    // changes, in its own folder, which is also where writers take turns.
    const std::optional<std::string> target = FileToReplace(file, &why);
    if (!target)
        return fail(errno);
    // Two programs writing at once take turns, each rewrite starting from the other's result.
    FolderLock lock(Folder(*target));
    if (!lock.Held())
        return fail(errno);
    // The settings keep the permissions they had; a new file gets the usual ones.
    std::optional<mode_t> mode;
    struct stat st;
    if (::stat(target->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    std::optional<Lines> read = ReadLines(*target, &why);
    if (!read)
        return fail(errno);
    SetKey(*read, section, key, value);
    std::string bytes = read->byteOrderMark;
    for (const Line& line : read->lines) bytes += line.text + line.end;
    RemoveStalePartials(*target);
    std::optional<NewFile> replacement =
        NewFile::Create(Folder(*target), PartialPrefix(*target), mode);
    if (!replacement || !replacement->Write(bytes.data(), bytes.size()) ||
        !replacement->LinkReplacing(*target)) {
        return fail(errno);
    }
    return true;
}

}  // namespace platform
