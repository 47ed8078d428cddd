#include "protocol/session_bodies.h"

namespace quorvane {

Bytes EncodeCountBody(uint32_t count) {
    return ByteWriter().U32(count).Take();
}

std::optional<uint32_t> DecodeCountBody(ByteView body) {
    if (body.size() != sizeof(uint32_t)) return std::nullopt;
    return ByteReader(body).U32();
}

Bytes EncodeLoginBody(Role role) {
    return EncodeCountBody(static_cast<uint32_t>(role));
}

std::optional<Role> DecodeLoginBody(ByteView body) {
    const auto value = DecodeCountBody(body);
    return value ? std::optional(Role{*value}) : std::nullopt;
}

Bytes EncodePasswordBody(std::string_view password) {
    return ByteWriter().Text(password, kPasswordBodySize).Take();
}

std::optional<std::string> DecodePasswordBody(ByteView body) {
    if (body.size() != kPasswordBodySize) return std::nullopt;
    return ByteReader(body).Text(kPasswordBodySize - 1);
}

Bytes EncodeKeyBody(std::string_view key) {
    return ByteWriter().FullText(key, kKeyBodySize).Take();
}

std::optional<std::string> DecodeKeyBody(ByteView body) {
    if (body.size() != kKeyBodySize) return std::nullopt;
    return std::string(AsText(body));
}

Bytes EncodeDiagnosticText(std::string_view text) {
    return ByteWriter().TerminatedText(text).Take();
}

std::optional<std::string> DecodeDiagnosticText(ByteView body) {
    ByteReader in(body);
    std::string text = in.TerminatedText();
    return in.Ok() && in.AtEnd() ? std::optional(std::move(text)) : std::nullopt;
}

Bytes EncodeSessionList(const SessionList& sessions) {
    ByteWriter out;
    out.U16(static_cast<uint16_t>(sessions.size()));
    for (const SessionEntry& entry : sessions) {
        out.U32(entry.address).U32(static_cast<uint32_t>(entry.role)).U32(entry.login_time);
    }
    return out.PadTo(kSessionListSize).Take();
}

std::optional<SessionList> DecodeSessionList(ByteView body) {
    if (body.size() != kSessionListSize) return std::nullopt;
    ByteReader in(body);
    const uint16_t count = in.U16();
    SessionList sessions;
    while (in.Ok() && sessions.size() < count) {
        sessions.push_back({.address = in.U32(), .role = Role{in.U32()}, .login_time = in.U32()});
    }
    return in.Ok() ? std::optional(std::move(sessions)) : std::nullopt;
}

}  // namespace quorvane
