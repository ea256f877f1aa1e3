/*
 * Keeps at most one dlopen handle per object: Open, move assignment and the destructor all go
 * through Close, so a handle is released before it is replaced or lost. UntrustedLibraryReason
 * works apart from the class, judging a path by owner and mode bits; Open does not call it, so a
 * caller must ask first.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test, assigning an object to itself would close the library and keep nothing.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path) {
    Close();
    if (path.empty())
        return false;
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails Open instead
    // of a later call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void DynamicLibrary::Close() {
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return ::dlsym(handle_, name);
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
    // realpath gives an absolute path, so a slash is found: "/opt/x/a.so" gives "/opt/x", and
    // "/a.so" gives "/".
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
