// The settings file "loader.ini" in the home directory, one section, read and written one key at
// a time at the moment the program needs it; the program keeps no copy of the settings.
#pragma once

#include <cstddef>
#include <string>

namespace workspace {

std::string ReadSettingString(const char* key, const std::string& defaultValue,
                              std::size_t capacity);
int ReadSettingInt(const char* key, int defaultValue);
// A failed write is told once, with the system's reason, until a write succeeds again; the
// program runs on with what it has.
void WriteSetting(const char* key, const std::string& value);

}  // namespace workspace
