// The Palm users: one folder each under the data folder, listed in byte order of their names.
// Before the first install there is no folder yet, and the login name is offered as the one user.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "instaide_paths.h"

namespace {

// The users, or a negative code.
std::int32_t ListUsers(std::vector<std::string>* users) {
    std::string data = instaide::DataFolder();
    if (data.empty())
        return kInstallNoData;
    if (DIR* dir = ::opendir(data.c_str())) {
        while (const dirent* d = ::readdir(dir)) {
            if (!instaide::IsUserFolderName(d->d_name))
                continue;
            struct stat st;
            std::string path = data + "/" + d->d_name;
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                users->push_back(d->d_name);
            }
        }
        ::closedir(dir);
    } else if (errno != ENOENT) {
        return kInstallNoQueueFolder;
    }
    if (users->empty()) {
        std::string login = instaide::LoginName();
        if (login.empty())
            return kInstallNoData;
        users->push_back(login);
    }
    std::sort(users->begin(), users->end());
    return kInstallOk;
}

}  // namespace

extern "C" std::int32_t PltGetUserCount() {
    try {
        std::vector<std::string> users;
        if (std::int32_t code = ListUsers(&users); code != kInstallOk)
            return code;
        return static_cast<std::int32_t>(users.size());
    } catch (...) {
        return kInstallInternal;
    }
}

extern "C" std::int32_t PltGetUser(std::int32_t index, char* buffer, std::int32_t* size) {
    if (!buffer || !size || *size < 0)
        return kInstallBadArgument;
    if (*size > 0)
        buffer[0] = '\0';
    try {
        std::vector<std::string> users;
        if (std::int32_t code = ListUsers(&users); code != kInstallOk)
            return code;
        if (index < 0 || static_cast<std::size_t>(index) >= users.size()) {
            return kInstallBadArgument;
        }
        const std::string& name = users[static_cast<std::size_t>(index)];
        std::int32_t needed = static_cast<std::int32_t>(name.size() + 1);
        if (needed > *size) {
            *size = needed;
            return kInstallBufferTooSmall;
        }
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        *size = needed;
        return kInstallOk;
    } catch (...) {
        return kInstallInternal;
    }
}
