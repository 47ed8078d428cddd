#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "platform/bytes.h"
#include "platform/unique_fd.h"

// Throughout the platform layer a call that fails leaves its reason in errno.
namespace quorvane {

enum class FileAccess : mode_t {
    Everyone = 0644,
    OwnerOnly = 0600,  // for whatever holds a key or a password
};

bool FileExists(const std::filesystem::path& path);

// errno is ENOENT only when the file is really absent.
std::optional<Bytes> ReadFile(const std::filesystem::path& path);

// Write, sync, rename: whenever the machine stops, the file is wholly the old or wholly the new one.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, ByteView contents,
                               FileAccess access = FileAccess::Everyone);

// Puts `from` in the place of `to` in one step that outlasts a power cut.
[[nodiscard]] bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A file that is already absent counts as removed.
bool RemoveFile(const std::filesystem::path& path);

// The file gets `access`, also when it existed already.
bool AppendToFile(const std::filesystem::path& path, ByteView contents, FileAccess access = FileAccess::Everyone);

// For blocking descriptors; both go on after a partial transfer or a signal.
[[nodiscard]] bool WriteAll(int fd, ByteView bytes);
std::optional<Bytes> ReadAll(int fd);

// Waits for an exclusive lock on an existing file or folder. It lasts until the descriptor closes, as it also does
// when the process dies.
UniqueFd LockPath(const std::filesystem::path& path);

}  // namespace quorvane
