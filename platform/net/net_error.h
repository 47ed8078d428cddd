#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace quorvane {

// Setting up the network takes many steps, and any failure ends them all. Its text is a sentence for the
// administrator.
class NetError : public std::runtime_error {
public:
    NetError(std::string_view attempt, std::string_view reason)
        : std::runtime_error("Cannot " + std::string(attempt) + ": " + std::string(Trim(reason)) + ".") {}
};

// For a call that leaves its reason in errno.
inline void Require(bool succeeded, std::string_view attempt) {
    if (!succeeded) throw NetError(attempt, ErrorText(errno));
}

}  // namespace quorvane
