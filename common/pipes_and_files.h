#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/handles.h"
#include "platform/bytes.h"

// Pipes and files by handle, and single values of profile files.
namespace quorvane {

// The socket file behind a pipe's name.
std::filesystem::path PipePath(std::string_view name);

// The serving end of a message pipe for one client at a time, which only its owner can reach. kNoHandle on failure.
Handle G_CreateNamedPipe(std::string_view name);
bool G_ClosePipe(Handle& pipe);

// Takes one message if one is waiting.
bool G_ReadPipe(Handle pipe, MutableByteView buffer);

// To a file, or as one message to a pipe's client. A pipe never waits: without a client, or when it is full, the
// write fails.
bool G_WriteFile(Handle file_or_pipe, ByteView bytes);

// Both give kInvalidHandle on failure. A new file must not exist yet.
Handle G_CreateFile(const std::filesystem::path& path);
Handle G_OpenFileReadOnly(const std::filesystem::path& path);
bool G_CloseHandleFile(Handle file);

// When it was last written.
std::optional<std::time_t> G_GetFileTime(Handle file);

// The file of that name beside the running program.
std::filesystem::path G_GetCommonLine(std::string_view file_name);

// Empty when it is unknown.
std::filesystem::path GetCurrentDirectoryCommon();

int G_GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                           const std::filesystem::path& file);
std::string G_GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                      const std::filesystem::path& file);

}  // namespace quorvane
