#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/unique_fd.h"

namespace quorvane {

// A little memory that processes share by name, and that exists only while one of them holds it. Holding is a lock
// on a file in the run directory, which the kernel drops however the holder ends.
class SharedMemory {
public:
    static constexpr size_t kSize = 64;
    using Initialiser = std::function<void(void* memory)>;

    // The first holder initialises the memory. Without an initialiser, only what is already held can be opened.
    // An empty name gives memory that nobody else can open.
    static std::unique_ptr<SharedMemory> Open(std::string_view kind, std::string_view name,
                                              const Initialiser& initialise);

    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    // Whether another holder was there first.
    bool Existed() const { return existed_; }

    template <typename T>
    T& As() const {
        static_assert(sizeof(T) <= kSize);
        return *static_cast<T*>(memory_);
    }

private:
    SharedMemory() = default;
    bool Hold(const std::filesystem::path& path, const Initialiser& initialise);
    bool Map(const Initialiser& initialise);

    std::filesystem::path path_;
    UniqueFd file_;
    void* memory_ = nullptr;
    bool existed_ = false;
};

}  // namespace quorvane
