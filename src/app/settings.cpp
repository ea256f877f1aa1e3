/*
 * Reads and writes single settings by key in one section of the profile file that IniPath() names,
 * passing the caller's default along on each read.
 */
#include "app/settings.h"

#include "app/globals.h"
#include "platform/profile_file.h"

std::string ReadSettingString(const char* key, const std::string& defaultValue,
                              std::size_t capacity) {
    return platform::ReadProfileString(IniPath(), g_szIniSection, key, defaultValue, capacity);
}

int ReadSettingInt(const char* key, int defaultValue) {
    return platform::ReadProfileInt(IniPath(), g_szIniSection, key, defaultValue);
}

void WriteSetting(const char* key, const std::string& value) {
    platform::WriteProfileString(IniPath(), g_szIniSection, key, value);
}
