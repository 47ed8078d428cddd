#include "protocol/user_file.h"

#include "common/install_directory.h"

namespace quorvane {
namespace {

constexpr uint8_t kUserFileKind = 1;
constexpr size_t kSignatureSize = 4;

}  // namespace

void EncodeUserFile(ByteWriter& out, const UserFile& file) {
    out.U8(0).U8(kUserFileKind).U16(kProductVersion);
    EncodeStrategyIdentity(out, file.strategy);
    out.U16(file.records.size());
    for (const AgentAuthRule& record : file.records) EncodeAgentAuthRule(out, record);
}

std::optional<UserFile> DecodeUserFile(ByteReader& in) {
    in.Skip(kSignatureSize);
    const std::optional<StrategyIdentity> strategy = DecodeStrategyIdentity(in);
    auto records = DecodeRecords(in, in.U16(), DecodeAgentAuthRule);
    if (!strategy || !records || !in.Ok()) return std::nullopt;
    return UserFile{*strategy, std::move(*records)};
}

Endpoint LastClient(const AgentAuthRule& record) {
    return {__builtin_bswap32(record.rule.source.mask), static_cast<uint16_t>(record.rule.source.low)};
}

void SetLastClient(AgentAuthRule& record, Endpoint client) {
    record.rule.source.mask = __builtin_bswap32(client.address);  // stored in network order
    record.rule.source.low = client.port;
}

uint32_t AccessMinutes(const AgentAuthRule& record) {
    return record.rule.source.high;
}

UserFileLock::UserFileLock(Milliseconds limit) {
    CreateGreenMutex("AUTHENTFILE", mutex_.Out());
    // The first try fails once after a holder has died. The file is only ever replaced whole, so it is still sound.
    const Deadline deadline(limit);
    if (!ownership_.emplace(mutex_.Get(), limit)) ownership_.emplace(mutex_.Get(), deadline.Left());
}

}  // namespace quorvane
