#include "common/pipes_and_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>

#include "common/locks.h"
#include "platform/ini_file.h"
#include "platform/installation.h"
#include "platform/socket.h"

namespace quorvane {
namespace {

constexpr Milliseconds kAtOnce{0};

class MessagePipe {
public:
    MessagePipe(std::filesystem::path path, UniqueFd listener)
        : path_(std::move(path)), listener_(std::move(listener)) {}
    ~MessagePipe() { RemoveFile(path_); }

    // Tries the transfer on the present client and, if that one has left, on those who wait.
    template <typename Transfer>
    bool WithClient(Transfer transfer) {
        const std::lock_guard lock(mutex_);
        for (;;) {
            if (!client_) client_ = Accept(listener_.Get());
            if (!client_) return false;
            const IoResult result = transfer(client_.Get());
            if (result == IoResult::Done || result == IoResult::TimedOut) return result == IoResult::Done;
            client_.Reset();
        }
    }

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    UniqueFd listener_;
    UniqueFd client_;
};

using Pipe = std::unique_ptr<MessagePipe>;

Handle OpenFile(const std::filesystem::path& path, int flags) {
    UniqueFd file(open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(FileAccess::Everyone)));
    return file ? MakeHandle(std::move(file)) : kInvalidHandle;
}

IniFile Profile(const std::filesystem::path& file) {
    return IniFile::Load(file).value_or(IniFile());
}

}  // namespace

std::filesystem::path PipePath(std::string_view name) {
    return RunDir() / name.substr(name.find_last_of("\\/") + 1);
}

Handle G_CreateNamedPipe(std::string_view name) {
    const std::filesystem::path path = PipePath(name);
    UniqueFd listener = ListenLocal(path, LocalKind::Messages);
    return listener ? MakeHandle(std::make_unique<MessagePipe>(path, std::move(listener))) : kNoHandle;
}

bool G_ClosePipe(Handle& pipe) {
    return G_CloseCommonEventSemaphore(pipe);
}

bool G_ReadPipe(Handle pipe, MutableByteView buffer) {
    const auto served = ObjectOf<Pipe>(pipe);
    return served && (*served)->WithClient([&](int client) { return ReceiveSome(client, buffer, kAtOnce).result; });
}

bool G_WriteFile(Handle file_or_pipe, ByteView bytes) {
    if (const auto file = ObjectOf<UniqueFd>(file_or_pipe)) return WriteAll(file->Get(), bytes);
    const auto served = ObjectOf<Pipe>(file_or_pipe);
    return served && (*served)->WithClient([&](int client) { return SendAll(client, bytes, kAtOnce); });
}

Handle G_CreateFile(const std::filesystem::path& path) {
    return OpenFile(path, O_RDWR | O_CREAT | O_EXCL);
}

Handle G_OpenFileReadOnly(const std::filesystem::path& path) {
    return OpenFile(path, O_RDONLY);
}

bool G_CloseHandleFile(Handle file) {
    return CloseHandleObject(file);
}

std::optional<std::time_t> G_GetFileTime(Handle file) {
    const auto descriptor = ObjectOf<UniqueFd>(file);
    struct stat status {};
    if (!descriptor || fstat(descriptor->Get(), &status) != 0) return std::nullopt;
    return status.st_mtime;
}

std::filesystem::path G_GetCommonLine(std::string_view file_name) {
    return ExecutableDir() / file_name;
}

std::filesystem::path GetCurrentDirectoryCommon() {
    std::error_code ignored;
    return std::filesystem::current_path(ignored);
}

int G_GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                           const std::filesystem::path& file) {
    return static_cast<int>(Profile(file).GetInt(section, key, fallback));
}

std::string G_GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                      const std::filesystem::path& file) {
    return Profile(file).Get(section, key).value_or(std::string(fallback));
}

}  // namespace quorvane
