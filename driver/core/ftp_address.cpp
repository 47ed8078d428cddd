#include "driver/core/ftp_address.h"

#include <charconv>

#include "platform/text.h"
#include "protocol/ip.h"

namespace quorvane::driver {
namespace {

constexpr std::string_view kPortCommand = "PORT";
constexpr std::string_view kPassiveReply = "227";
constexpr std::string_view kDigits = "0123456789";

std::optional<FtpAddress> ParseNumbers(FtpAddress::Kind kind, std::string_view text, size_t position) {
    const std::string_view line = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));
    const size_t start = line.find_first_of(kDigits, position);
    std::array<uint8_t, 6> numbers{};
    for (uint8_t& number : numbers) {
        position = line.find_first_of(kDigits, position);
        if (position == std::string_view::npos) return std::nullopt;
        const auto [after, error] = std::from_chars(line.data() + position, line.data() + line.size(), number);
        position = static_cast<size_t>(after - line.data());
        const std::string_view separators = &number == &numbers.back() ? ")\r" : ",";
        if (error != std::errc() || text.find_first_of(separators, position) != position) return std::nullopt;
    }
    const auto [a, b, c, d, high, low] = numbers;
    return FtpAddress{kind, {Ipv4(a, b, c, d), static_cast<uint16_t>(high << 8 | low)}, start, position};
}

}  // namespace

std::optional<FtpAddress> ParseFtpAddress(const FrameInfo& info, ByteView payload) {
    if (info.protocol != kProtocolTcp) return std::nullopt;
    const std::string_view text = AsText(payload);
    if (info.destination_port == kFtpControlPort &&
        EqualIgnoringCase(text.substr(0, kPortCommand.size()), kPortCommand)) {
        return ParseNumbers(FtpAddress::Kind::PortCommand, text, kPortCommand.size());
    }
    if (info.source_port == kFtpControlPort && text.starts_with(kPassiveReply)) {
        return ParseNumbers(FtpAddress::Kind::PassiveReply, text, kPassiveReply.size());
    }
    return std::nullopt;
}

}  // namespace quorvane::driver
