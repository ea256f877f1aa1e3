// A shared object loaded at run time (dlopen/dlsym), released when the object goes.
#pragma once

#include <string>

namespace platform {

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Close(); }
    DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads `path` (releasing any library held before). A path with a "/" names that file; a
    // plain name is looked for along the system loader's search path. Symbols stay private to
    // the library, so two libraries with the same function names never mix.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The address of an exported symbol, or nullptr when it is absent or nothing is loaded.
    void* Symbol(const char* name) const;
    template <typename Function>
    Function Find(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

  private:
    void* handle_ = nullptr;
};

// Why the library file `path` must not be loaded, or "" when it may. Loading runs the library's
// code as this user, so the file and the folder it lies in (links resolved) must belong to root
// or to this user and be writable by no other user; otherwise anyone who can write there could
// put code of their own in its place. A path that names no file gives "": loading it fails.
std::string UntrustedLibraryReason(const std::string& path);

}  // namespace platform
