#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "platform/files.h"
#include "platform/installation.h"

namespace quorvane {

std::unique_ptr<SharedMemory> SharedMemory::Open(std::string_view kind, std::string_view name,
                                                 const Initialiser& initialise) {
    std::string file_name = fmt::format("{}.{}", name, kind);
    std::ranges::replace(file_name, '/', '\\');
    std::unique_ptr<SharedMemory> shared(new SharedMemory);
    const bool opened =
        name.empty() ? initialise && shared->Map(initialise) : shared->Hold(RunDir() / file_name, initialise);
    return opened ? std::move(shared) : nullptr;
}

bool SharedMemory::Hold(const std::filesystem::path& path, const Initialiser& initialise) {
    // Holders come and go one at a time, so nobody meets memory that is half made.
    const UniqueFd turn = LockPath(path.parent_path());
    if (!turn) return false;
    const int create = initialise ? O_CREAT : 0;
    file_.Reset(
        open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | create, static_cast<mode_t>(FileAccess::OwnerOnly)));
    if (!file_) return false;
    path_ = path;

    existed_ = flock(file_.Get(), LOCK_EX | LOCK_NB) != 0;
    if (!existed_ && !initialise) {
        errno = ENOENT;
    } else if (existed_ || (errno = posix_fallocate(file_.Get(), 0, kSize)) == 0) {
        if (flock(file_.Get(), LOCK_SH) == 0 && Map(initialise)) return true;
    }
    file_.Reset();
    return false;
}

bool SharedMemory::Map(const Initialiser& initialise) {
    // Not through the descriptor that holds the lock: a mapping can outlive its killed process by a moment, and would
    // keep the lock for as long.
    const UniqueFd mapped(file_ ? open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW) : -1);
    void* memory =
        mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED | (file_ ? 0 : MAP_ANONYMOUS), mapped.Get(), 0);
    if (memory == MAP_FAILED) return false;
    memory_ = memory;
    if (!existed_) initialise(memory_);
    return true;
}

SharedMemory::~SharedMemory() {
    if (memory_ != nullptr) munmap(memory_, kSize);
    if (!file_) return;
    const UniqueFd turn = LockPath(path_.parent_path());
    if (flock(file_.Get(), LOCK_EX | LOCK_NB) == 0) unlink(path_.c_str());
    flock(file_.Get(), LOCK_UN);
}

}  // namespace quorvane
