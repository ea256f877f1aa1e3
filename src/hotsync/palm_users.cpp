/*
 * Reads the install library's user names into a list and finds a wanted name in it.
 */
#include "hotsync/palm_users.h"

#include "platform/text.h"

namespace hotsync {

std::vector<std::string> ListPalmUsers(CInstallLibs& libs) {
    std::vector<std::string> users;
    int count = libs.GetUserCount();
    for (int i = 0; i < count; ++i) {
        char buffer[kUserNameCapacity] = "";
        std::int32_t size = kUserNameCapacity;
        int result = libs.GetUser(i, buffer, &size);
        // Ends the text whatever the library wrote, so building the string cannot run past the
        // buffer.
        buffer[kUserNameCapacity - 1] = '\0';
        std::string name(buffer);
        if (result != 0 || name.empty() || platform::HasControlCharacter(name))
            continue;
        // Skipped users close up the list, so a position in it may differ from the library's
        // index.
        users.push_back(std::move(name));
    }
    return users;
}

std::optional<std::size_t> FindPalmUser(const std::vector<std::string>& users,
                                        const std::string& wanted) {
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (users[i] == wanted)
            return i;
    }
    // Runs only after a full exact pass: "Ann" among "ANN", "Ann" gives 1, not 0.
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (platform::EqualsIgnoreCase(users[i], wanted))
            return i;
    }
    return std::nullopt;
}

}  // namespace hotsync
