#include "agent/nat/nat_file.h"

#include <cctype>

#include "agent/core/installed_file.h"

namespace quorvane::agent {
namespace {

std::string FileName(std::string_view strategy) {
    return std::string(strategy) + ".nat";
}

}  // namespace

std::optional<NatStrategy> DecodeNatFile(ByteView file, const Clock& clock) {
    ByteReader in(file);
    const std::optional<StoredHeader> header = ReadStrategyHeader(in, StrategyFormat::Nat, clock);
    const std::optional<NatTableImage> image = DecodeNatTableImage(in);
    if (!header || !image) return std::nullopt;
    return NatStrategy{header->identity, *image};
}

bool IsSafeStrategyName(std::string_view name) {
    return !name.empty() &&
           std::ranges::none_of(name, [](unsigned char c) { return c == '/' || c == '\\' || std::iscntrl(c); });
}

std::optional<NatStrategy> ReadNatFile(std::string_view name, const Clock& clock) {
    const std::optional<Bytes> file = IsSafeStrategyName(name) ? ReadFile(InstalledFile(FileName(name))) : std::nullopt;
    std::optional<NatStrategy> strategy = file ? DecodeNatFile(*file, clock) : std::nullopt;
    // The file's own name counts, so that the strategy is written back and found again where it was read.
    if (strategy) strategy->identity.name = name;
    return strategy;
}

bool WriteNatFile(const NatStrategy& strategy) {
    ByteWriter out;
    EncodeStrategyHeader(out, {StrategyFormat::Nat, strategy.identity});
    EncodeNatTableImage(out, strategy.image);
    return WriteInstalledFile(FileName(strategy.identity.name), out.View());
}

}  // namespace quorvane::agent
