#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

// The contents stay nameless until they are complete, so a writer that is killed leaves no litter. File systems
// without nameless files get the draft written under its name.
bool WriteDraft(const fs::path& draft, ByteView contents, mode_t mode) {
    const auto fill = [&](const UniqueFd& file) {
        return file && fchmod(file.Get(), mode) == 0 && WriteAll(file.Get(), contents) && fsync(file.Get()) == 0;
    };
    unlink(draft.c_str());
    if (const UniqueFd file{open(FolderOf(draft).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)}) {
        if (!fill(file)) return false;
        const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, draft.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    }
    return fill(UniqueFd(open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)));
}

}  // namespace

bool FileExists(const fs::path& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::optional<Bytes> ReadFile(const fs::path& path) {
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file ? ReadAll(file.Get()) : std::nullopt;
}

bool ReplaceFile(const fs::path& path, ByteView contents, FileAccess access) {
    const fs::path draft = FolderOf(path) / ("." + path.filename().string() + "." + std::to_string(gettid()));
    if (WriteDraft(draft, contents, static_cast<mode_t>(access)) && RenameFile(draft, path)) return true;
    const int reason = errno;
    unlink(draft.c_str());
    errno = reason;
    return false;
}

bool RenameFile(const fs::path& from, const fs::path& to) {
    if (rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename has happened, so a folder that cannot be synced is no reason to report otherwise.
    if (const UniqueFd folder{open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}) fsync(folder.Get());
    return true;
}

bool RemoveFile(const fs::path& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool AppendToFile(const fs::path& path, ByteView contents, FileAccess access) {
    const UniqueFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, static_cast<mode_t>(access)));
    if (file) fchmod(file.Get(), static_cast<mode_t>(access));  // also when it existed already
    return file && WriteAll(file.Get(), contents);
}

bool WriteAll(int fd, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(fd, bytes.data(), bytes.size()));
        if (count < 0) return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

std::optional<Bytes> ReadAll(int fd) {
    Bytes contents;
    uint8_t piece[16384];
    for (;;) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(fd, piece, sizeof piece));
        if (count < 0) return std::nullopt;
        if (count == 0) return contents;
        contents.insert(contents.end(), piece, piece + count);
    }
}

UniqueFd LockPath(const fs::path& path) {
    // Not the folder itself: anyone who may read it could take that lock and keep it.
    UniqueFd lock(
        open((path / ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(FileAccess::OwnerOnly)));
    if (lock && TEMP_FAILURE_RETRY(flock(lock.Get(), LOCK_EX)) != 0) lock.Reset();
    return lock;
}

}  // namespace quorvane
