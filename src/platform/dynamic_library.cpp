#include "platform/dynamic_library.h"

#include <dlfcn.h>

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

}  // namespace platform
