#include "agent/auth/user_list.h"

#include <map>
#include <tuple>

#include "agent/core/installed_file.h"
#include "agent/core/list_collector.h"
#include "agent/core/strategy_header.h"
#include "common/trace.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kSiteFile = "AGSITE.i$p";
constexpr Milliseconds kFileLockWait{1500};

// Saving a user in the console raises the counter, and so starts a new chain.
auto ChainOf(const AgentAuthRule& record) {
    return std::tuple(record.user, record.method, record.update_counter);
}

// Passwords that were used up stay used up when the same user is installed again.
void KeepChains(std::vector<AgentAuthRule>& records) {
    const UserFile old = Field(Decoded(DecodeUserFile, ReadFile(InstalledFile(kUserFileName)).value_or(Bytes())));
    std::map<decltype(ChainOf({})), const AgentAuthRule*> chains;
    for (const AgentAuthRule& record : old.records) chains.emplace(ChainOf(record), &record);
    for (AgentAuthRule& record : records) {
        const auto chain = chains.find(ChainOf(record));
        if (chain == chains.end()) continue;
        const AgentRule rule = record.rule;
        record = *chain->second;
        record.rule = rule;
    }
}

}  // namespace

Answer UserList::LoadAuthenFilter(RequestContext& request) {
    const auto message = DecodeAuthFilterMessage(request.body);
    const auto store = [&](const StrategyLabel& strategy, std::vector<AgentAuthRule> records) {
        if (records.empty()) return Reply::NeedMore;
        const uint32_t site = message->head.span.first == 0 ? LastClient(records.front()).address : 0;
        if (site != 0) WriteInstalledFile(kSiteFile, ByteWriter().BigU32(site).View());
        return Store({IdentityOnArrival(strategy, clock_), std::move(records)});
    };
    return CollectList(request, message, store, Reply::AuthRulesIncomplete);
}

void UserList::OnStrategyInForce() {
    const std::filesystem::path file = InstalledFile(kUserFileName);
    if (!list_outstanding_ || !FileExists(file)) return;
    // Deleting works on a full disk too, and lets nobody in either.
    if (Store({IdentityOnArrival({}, clock_)}) == Reply::SaveError && !RemoveFile(file)) {
        PrintInfo("The users of the former strategy could not be removed");
    }
}

Reply UserList::Store(UserFile file) {
    const UserFileLock lock(kFileLockWait);
    if (!lock) return Reply::SaveError;
    KeepChains(file.records);
    if (!WriteInstalledFile(kUserFileName, Encoded(EncodeUserFile, file))) return Reply::SaveError;
    list_outstanding_ = false;
    return Reply::NeedMore;
}

std::optional<uint32_t> PreferredAgentAddress() {
    const Bytes stored = ReadFile(InstalledFile(kSiteFile)).value_or(Bytes());
    const uint32_t address = ByteReader(stored).BigU32();
    return address != 0 ? std::optional(address) : std::nullopt;
}

}  // namespace quorvane::agent
