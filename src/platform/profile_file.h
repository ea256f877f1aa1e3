// Profile (INI) files, read and written one key at a time. Sections and keys are found ignoring
// letter case, values are trimmed, a write creates the file, section or key as needed and
// replaces a value in place, and every other line keeps its bytes (a NUL byte, its own line
// end, a UTF-8 byte-order mark at the start). Files with CRLF or LF line ends both read.
//
// A write holds an advisory lock on the file while it reads, changes and replaces it, and
// writes through a partial file of its own, so two programs writing at once lose no key.
#pragma once

#include <string>

namespace platform {

// The value, or `defaultValue` when the file, section or key is absent; cut to capacity - 1
// bytes (never inside a UTF-8 character).
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t capacity);

// The value's leading decimal digits as a number ("12abc" reads 12, "abc" reads 0), or
// `defaultValue` when the file, section or key is absent.
int ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue);

// False, with the file untouched, errno and *reason saying why, when the file exists but
// cannot be read (or is larger than a settings file can be), when it cannot be written, when it
// is a symbolic link that leads nowhere, or when the section, key or value holds a line break
// (or the key an "=") that would turn into a line of its own (EINVAL). A file that is a link
// stays one: the file it leads to is replaced (see FileToReplace). Lines the write adds end as
// the file's first line does.
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value, std::string* reason = nullptr);

}  // namespace platform
