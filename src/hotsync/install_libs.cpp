#include "hotsync/install_libs.h"

#include <algorithm>
#include <vector>

#include "hotsync/library_names.h"
#include "platform/registry.h"
#include "ui/message_box.h"

namespace {

// Only an absolute folder is taken: a relative one would be looked up from the working
// directory, the folder the user happens to be browsing, and load whatever library lies there.
bool IsUsableFolder(const std::string& folder) {
    return !folder.empty() && folder[0] == '/';
}

// Loads `path` unless someone other than root or this user could have put it there; then the
// user hears why, and nothing is loaded.
bool OpenTrusted(platform::DynamicLibrary& library, const std::string& path) {
    if (std::string reason = platform::UntrustedLibraryReason(path); !reason.empty()) {
        ui::MessageBox("The install library '" + path + "' was not loaded: " + reason + ".",
                       std::string("Install Error"));
        return false;
    }
    return library.Open(path);
}

// The folder libCondMgr.so reports, or "" when no candidate loads or it cannot tell.
std::string FolderFromCondMgr() {
    for (const std::string& candidate : hotsync::CondMgrCandidates()) {
        platform::DynamicLibrary condMgr;
        if (!OpenTrusted(condMgr, candidate))
            continue;
        auto getPath = condMgr.Find<CmGetHotSyncExecPathFn>(kCmGetHotSyncExecPath);
        if (!getPath)
            return {};
        std::vector<char> buffer(hotsync::kInstallPathCapacity, '\0');
        std::int32_t size = static_cast<std::int32_t>(buffer.size());
        if (getPath(buffer.data(), &size) != 0)
            return {};
        // A text that does not end inside the buffer was cut short and names no folder.
        auto end = std::find(buffer.begin(), buffer.end(), '\0');
        if (end == buffer.end())
            return {};
        return hotsync::FolderFromExecPath(std::string(buffer.begin(), end));
    }
    return {};
}

}  // namespace

CInstallLibs::CInstallLibs() {
    Bind();
}

CInstallLibs::~CInstallLibs() = default;

void CInstallLibs::FindFolder() {
    m_strFolder = platform::ReadUserRegistryString(g_szInstallKey, g_szInstallPathValue,
                                                   hotsync::kInstallPathCapacity)
                      .value_or(std::string());
    if (!IsUsableFolder(m_strFolder))
        m_strFolder = FolderFromCondMgr();
    if (!IsUsableFolder(m_strFolder))
        m_strFolder.clear();
}

int CInstallLibs::Bind() {
    m_nBindResult = BindFunctions();
    return m_nBindResult;
}

int CInstallLibs::BindFunctions() {
    if (m_hInstAide.IsOpen() && m_pfnGetUser && m_pfnGetUserCount && m_pfnInstallFile &&
        m_pfnRemoveInstallFile) {
        return hotsync::kBindOk;
    }
    if (m_strFolder.empty())
        FindFolder();
    if (m_strFolder.empty()) {
        ui::MessageBox("Could not find path to Install DLLs", std::string("Install Error"));
        return hotsync::kBindNoFolder;
    }
    // A library already loaded by an earlier, partly failed Bind is used again rather than
    // loaded a second time.
    if (!m_hInstAide.IsOpen() && !OpenTrusted(m_hInstAide, hotsync::InstAidePath(m_strFolder))) {
        return hotsync::kBindNoLibrary;
    }
    if (!(m_pfnGetUser = m_hInstAide.Find<PltGetUserFn>(kPltGetUser)))
        return hotsync::kBindNoGetUser;
    if (!(m_pfnGetUserCount = m_hInstAide.Find<PltGetUserCountFn>(kPltGetUserCount))) {
        return hotsync::kBindNoGetUserCount;
    }
    if (!(m_pfnInstallFile = m_hInstAide.Find<PltInstallFileFn>(kPltInstallFile))) {
        return hotsync::kBindNoInstallFile;
    }
    if (!(m_pfnRemoveInstallFile =
              m_hInstAide.Find<PltRemoveInstallFileFn>(kPltRemoveInstallFile))) {
        return hotsync::kBindNoRemoveInstallFile;
    }
    // Ours only: a library without them is used through the four alone.
    m_pfnInstallFiles = m_hInstAide.Find<PltInstallFilesFn>(kPltInstallFiles);
    m_pfnAddUser = m_hInstAide.Find<PltAddUserFn>(kPltAddUser);
    m_pfnLastErrorText = m_hInstAide.Find<PltLastErrorTextFn>(kPltLastErrorText);
    return hotsync::kBindOk;
}

int CInstallLibs::GetUserCount() {
    return m_pfnGetUserCount ? m_pfnGetUserCount() : hotsync::kBindNoGetUserCount;
}

int CInstallLibs::GetUser(std::int32_t index, char* buffer, std::int32_t* size) {
    return m_pfnGetUser ? m_pfnGetUser(index, buffer, size) : hotsync::kBindNoGetUser;
}

int CInstallLibs::RemoveInstallFile(const char* user, const char* path) {
    return m_pfnRemoveInstallFile ? m_pfnRemoveInstallFile(user, path)
                                  : hotsync::kBindNoRemoveInstallFile;
}

int CInstallLibs::InstallFile(const char* user, const char* path) {
    return m_pfnInstallFile ? m_pfnInstallFile(user, path) : hotsync::kBindNoInstallFile;
}

int CInstallLibs::InstallFiles(const char* user, const std::vector<std::string>& paths) {
    if (!m_pfnInstallFiles)
        return hotsync::kBindNoInstallFile;
    std::vector<const char*> texts;
    texts.reserve(paths.size());
    for (const std::string& path : paths) texts.push_back(path.c_str());
    return m_pfnInstallFiles(user, texts.data(), static_cast<std::int32_t>(texts.size()));
}

int CInstallLibs::AddUser(const char* name) {
    return m_pfnAddUser ? m_pfnAddUser(name) : kInstallInternal;
}

std::string CInstallLibs::LastErrorText() {
    if (!m_pfnLastErrorText)
        return {};
    std::vector<char> buffer(1024, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t size = static_cast<std::int32_t>(buffer.size());
        const std::int32_t result = m_pfnLastErrorText(buffer.data(), &size);
        if (result == kInstallOk) {
            // Only a text that ends inside the buffer is taken.
            auto end = std::find(buffer.begin(), buffer.end(), '\0');
            return end == buffer.end() ? std::string() : std::string(buffer.begin(), end);
        }
        if (result != kInstallBufferTooSmall || size <= 0 || size > 65536)
            return {};
        buffer.assign(static_cast<std::size_t>(size), '\0');
    }
    return {};
}
