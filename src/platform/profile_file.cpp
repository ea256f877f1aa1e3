#include "platform/profile_file.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/fs.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Lines {
    std::vector<std::string> lines;
    bool crlf = false;  // the file ends its lines with CR LF, and a rewrite keeps that
};

// The file's lines without their line ends; nullopt when the file exists but cannot be read.
// A missing file has no lines.
std::optional<Lines> ReadLines(const std::string& file) {
    Lines result;
    std::FILE* f = OpenFile(file, "rb");
    if (!f) {
        if (Exists(file))
            return std::nullopt;
        return result;
    }
    std::string content;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    bool good = !std::ferror(f);
    std::fclose(f);
    if (!good)
        return std::nullopt;
    std::size_t firstEnd = content.find('\n');
    result.crlf = firstEnd != std::string::npos && firstEnd > 0 && content[firstEnd - 1] == '\r';
    std::vector<std::string>& lines = result.lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return result;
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
    for (const std::string& line : read->lines) {
        if (auto s = SectionOf(line)) {
            inSection = EqualsIgnoreCase(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        auto k = KeyOf(line);
        if (k && EqualsIgnoreCase(*k, key)) {
            std::string value = Trim(line.substr(line.find('=') + 1));
            // A value in matching quotes is read without them, as the desktop has always done.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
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
                        const std::string& value) {
    // A line break in any part would start a line of its own: another key or section.
    for (const std::string* part : {&section, &key, &value}) {
        if (part->find_first_of("\r\n") != std::string::npos)
            return false;
    }
    if (key.find('=') != std::string::npos)
        return false;
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    std::optional<Lines> read = ReadLines(file);
    if (!read)
        return false;
    std::vector<std::string>& lines = read->lines;
    const char* lineEnd = read->crlf ? "\r\n" : "\n";
    std::string entry = key + "=" + value;
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> lastInSection;
    bool replaced = false;
    for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
        if (auto s = SectionOf(lines[i])) {
            if (sectionLine)
                break;
            if (EqualsIgnoreCase(*s, section))
                sectionLine = i;
            continue;
        }
        if (!sectionLine)
            continue;
        auto k = KeyOf(lines[i]);
        if (k && EqualsIgnoreCase(*k, key)) {
            lines[i] = *k + "=" + value;  // the key keeps its stored spelling
            replaced = true;
        } else if (!Trim(lines[i]).empty()) {
            lastInSection = i;
        }
    }
    if (!replaced) {
        if (!sectionLine) {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            std::size_t at = lastInSection.value_or(*sectionLine) + 1;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        }
    }
    // Written beside the file and renamed over it, so a failed write never loses the settings.
    std::string partial = file + ".partial";
    std::FILE* f = OpenFile(partial, "wb");
    if (!f)
        return false;
    bool good = true;
    for (const std::string& line : lines) {
        if (std::fputs(line.c_str(), f) < 0 || std::fputs(lineEnd, f) < 0)
            good = false;
    }
    if (std::fclose(f) != 0)
        good = false;
    if (!good || std::rename(partial.c_str(), file.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
