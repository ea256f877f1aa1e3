#include "workspace/settings.h"

#include "platform/profile_file.h"
#include "platform/text.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace workspace {

std::string ReadSettingString(const char* key, const std::string& defaultValue,
                              std::size_t capacity) {
    return platform::ReadProfileString(IniPath(), g_szIniSection, key, defaultValue, capacity);
}

int ReadSettingInt(const char* key, int defaultValue) {
    return platform::ReadProfileInt(IniPath(), g_szIniSection, key, defaultValue);
}

void WriteSetting(const char* key, const std::string& value) {
    // The settings file whose failure the user has been told of: each click on a folder writes
    // a setting, and one box says all there is to say about a file that cannot be written.
    static std::string toldAbout;
    const std::string path = IniPath();
    std::string reason;
    if (platform::WriteProfileString(path, g_szIniSection, key, value, &reason)) {
        toldAbout.clear();
        return;
    }
    if (toldAbout == path)
        return;
    toldAbout = path;
    ui::MessageBoxWithDetail(
        "The settings could not be saved in '" + platform::ShowControls(path) + "'.", reason,
        "WARNING!", ui::Buttons::Ok, ui::Icon::Warning);
}

}  // namespace workspace
