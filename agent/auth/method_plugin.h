#pragma once

#include <filesystem>
#include <optional>

#include "protocol/auth_plugin.h"

namespace quorvane::agent {

// The library that "AUTNTCTN.INI" names for a method. Without one, the request's refusal is traced.
std::optional<std::filesystem::path> FindPlugin(uint16_t method, const AuthRequest& request);

// Loads the library for this one call, so that a new file takes effect with the next request.
void CallPlugin(const std::filesystem::path& plugin, const char* routine, AuthRequest& request);

void Trace(const AuthRequest& request, std::string_view text);

}  // namespace quorvane::agent
