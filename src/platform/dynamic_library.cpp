#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path) {
    Close();
    if (path.empty())
        return false;
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void DynamicLibrary::Close() {
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!m_handle)
        return nullptr;
    return ::dlsym(m_handle, name);
}

namespace {

// What is wrong with the owner or the permissions of `st`, `what` naming the file or folder.
std::string OwnershipProblem(const struct stat& st, const std::string& what) {
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return what + " belongs to another user";
    if (st.st_mode & S_IWOTH)
        return what + " can be changed by other users";
    return {};
}

}  // namespace

std::string UntrustedLibraryReason(const std::string& path) {
    char resolved[PATH_MAX];
    if (path.empty() || !::realpath(path.c_str(), resolved))
        return {};
    const std::string file = resolved;
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    if (std::string problem = OwnershipProblem(st, "the file"); !problem.empty())
        return problem;
    if (::stat(folder.c_str(), &st) != 0)
        return "its folder " + folder + " cannot be read";
    return OwnershipProblem(st, "its folder " + folder);
}

}  // namespace platform
