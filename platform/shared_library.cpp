#include "platform/shared_library.h"

#include <dlfcn.h>

namespace quorvane {

std::optional<SharedLibrary> SharedLibrary::Load(const std::filesystem::path& path) {
    void* handle = dlopen(("." / path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    return SharedLibrary(handle);
}

SharedLibrary::SharedLibrary(void* handle) : handle_(handle, dlclose) {}

void* SharedLibrary::Symbol(const char* name) const {
    return dlsym(handle_.get(), name);
}

}  // namespace quorvane
