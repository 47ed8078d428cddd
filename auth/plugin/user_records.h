#pragma once

#include "common/md5.h"
#include "protocol/auth_plugin.h"

// The plug-in's passes over the user file. Each concerns the records with the request's user name and method, and
// holds the file's lock from its reading to its writing.
namespace quorvane::auth {

// Notes the request's client in them.
AuthStatus FindUserRecord(const AuthRequest& request);

// Gives the first of them, if it has a password left.
AuthStatus ReadUserRecord(const AuthRequest& request, AgentAuthRule& record);

// Makes `answer` their stored password and gives them as written, unless another session has moved the chain on
// since `challenged` was read.
AuthStatus UpdateUserRecord(AuthRequest& request, const AgentAuthRule& challenged, const Md5Digest& answer);

}  // namespace quorvane::auth
