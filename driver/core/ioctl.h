#pragma once

#include <span>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/device_control.h"

namespace quorvane::driver {

struct IoctlRequest {
    uint32_t code;
    ByteReader input;
    size_t output_length;  // the most that may be written to `output`
    ByteWriter& output;
};

enum class IoctlResult { Failed, Done, NotMine };

// One control function of a module. It is called only with buffers of the stated lengths or more.
template <typename Module>
struct IoctlRoute {
    uint32_t code;
    size_t input_length;
    size_t output_length;
    bool (Module::*serve)(IoctlRequest&);
};

template <typename Module>
IoctlResult RouteIoctl(Module& module, std::span<const IoctlRoute<std::type_identity_t<Module>>> routes,
                       IoctlRequest& request) {
    const auto route = std::ranges::find(routes, request.code, &IoctlRoute<Module>::code);
    if (route == routes.end()) return IoctlResult::NotMine;
    const bool fits = request.input.Remaining() >= route->input_length && request.output_length >= route->output_length;
    return fits && (module.*route->serve)(request) ? IoctlResult::Done : IoctlResult::Failed;
}

// For the functions that only store their input.
template <typename T>
bool Store(std::optional<T> decoded, T& place) {
    if (decoded) place = std::move(*decoded);
    return decoded.has_value();
}

// An input that must be one address and no more.
inline std::optional<uint32_t> DecodeLoneAddress(ByteReader& in) {
    return in.Remaining() == sizeof(uint32_t) ? std::optional(in.U32()) : std::nullopt;
}

}  // namespace quorvane::driver
