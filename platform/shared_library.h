#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace quorvane {

// A library loaded at run time. Its functions are valid for as long as this object lives.
class SharedLibrary {
public:
    // Loads exactly that file; no folders are searched.
    static std::optional<SharedLibrary> Load(const std::filesystem::path& path);

    // Null when the library does not export the name.
    template <typename Function>
    Function* Find(const char* name) const {
        return reinterpret_cast<Function*>(Symbol(name));
    }

private:
    explicit SharedLibrary(void* handle);
    void* Symbol(const char* name) const;

    std::unique_ptr<void, int (*)(void*)> handle_;
};

}  // namespace quorvane

// Marks what one of our libraries exports; all else in it is hidden.
#define QUORVANE_EXPORT extern "C" __attribute__((visibility("default")))
