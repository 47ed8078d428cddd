#include "agent/core/strategy_header.h"

#include <fmt/format.h>

#include "common/install_directory.h"
#include "common/trace.h"
#include "platform/text.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr uint16_t kOldestReadableVersion = 0x0200;
constexpr size_t kNameLength = 8;
constexpr size_t kShortHeadNameSize = 9;

// Earlier releases began a rule list with its name, where there is now a zero.
bool HasShortHead(ByteReader in) {
    return in.U8() != 0;
}

}  // namespace

void EncodeStrategyHeader(ByteWriter& out, const StrategyHeader& header) {
    EncodeStrategyIdentity(out.U8(0).U8(static_cast<uint8_t>(header.format)).U16(kProductVersion), header.identity);
}

std::optional<StrategyHeader> DecodeStrategyHeader(ByteReader& in) {
    if (in.U8() != 0) in.Fail();
    const StrategyFormat format{in.U8()};
    if (in.U16() < kOldestReadableVersion) in.Fail();
    return IfWhole(in, StrategyHeader{format, Field(DecodeStrategyIdentity(in))});
}

std::optional<StoredHeader> ReadStrategyHeader(ByteReader& in, StrategyFormat format, const Clock& clock) {
    StoredHeader stored;
    if (format == StrategyFormat::RuleList && HasShortHead(in)) {
        stored.identity.name = in.Text(kShortHeadNameSize);
        stored.rule_count = in.U8();
        in.Skip(1);
    } else {
        const std::optional<StrategyHeader> header = DecodeStrategyHeader(in);
        if (!header || header->format != format) return std::nullopt;
        stored.identity = header->identity;
        if (format == StrategyFormat::RuleList) stored.rule_count = in.U16();
    }
    stored.identity.name = stored.identity.name.substr(0, kNameLength);
    stored.identity.installed = static_cast<uint32_t>(clock.Now());
    return IfWhole(in, stored);
}

StrategyIdentity IdentityOnArrival(const StrategyLabel& label, const Clock& clock) {
    return {.name = UpperCase(label.name.substr(0, kNameLength)),
            .installed = static_cast<uint32_t>(clock.Now()),
            .updated = label.updated,
            .created = label.created,
            .manager = label.manager};
}

void PrintActivated(Facility facility) {
    PrintInfo(fmt::format(">>>>  {} has been activated.", GetFacilityNameString(static_cast<uint16_t>(facility))));
}

}  // namespace quorvane::agent
