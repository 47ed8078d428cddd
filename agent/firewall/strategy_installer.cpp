#include "agent/firewall/strategy_installer.h"

#include <fmt/printf.h>

#include "agent/core/installed_file.h"

namespace quorvane::agent {
namespace {

constexpr uint16_t kHighestAlgorithm = 32;

void Print(std::string_view text) {
    PrintDebug(Facility::Firewall, text);
}

bool Encrypts(const AgentCryptRule& rule) {
    return (rule.rule.action & kActionEncrypt) != 0;
}

// Left out altogether, the rule would let its traffic fall to a later one that passes it in the clear.
FwRuleRecord AsDropRule(AgentRule rule) {
    rule.action = kActionIgnore | (rule.action & (kActionAlert | kActionLog));
    return {rule};
}

bool CommitCryptProperties() {
    const std::filesystem::path pending = InstalledFile(kPendingCryptPropertiesFile);
    const std::filesystem::path current = InstalledFile(kCryptPropertiesFile);
    if (!FileExists(current)) Print(" Previous strategy not contained encription [prop]");
    if (FileExists(pending)) return RenameFile(pending, current);
    Print(" Current strategy not contain encription [prop]");
    return RemoveFile(current);
}

}  // namespace

bool StrategyInstaller::StoreRuleList(const StrategyLabel& label, std::span<const AgentRule> rules) {
    return StorePending(kPendingRuleListFile, EncodeRuleListFile(IdentityOnArrival(label, services_.clock), rules));
}

bool StrategyInstaller::StoreCombined(const StrategyLabel& label, std::vector<AgentCryptRule> rules) {
    StrategyIdentity identity = IdentityOnArrival(label, services_.clock);
    identity.name = label.name;  // this format keeps it as it was sent
    const std::optional<Bytes> file = EncodeStrategyFile({{StrategyFormat::Combined, identity}, std::move(rules)});
    return file && StorePending(kPendingStrategyFile, *file);
}

bool StrategyInstaller::StorePending(std::string_view name, ByteView file) {
    std::unique_lock lock = LockStrategy();
    for (const std::string_view left_over : {kPendingRuleListFile, kPendingStrategyFile, kPendingCryptPropertiesFile}) {
        if (!RemoveFile(InstalledFile(left_over))) return false;
    }
    if (!WriteInstalledFile(name, file)) return false;
    lock.unlock();
    hooks_.strategy_stored();
    return true;
}

Answer StrategyInstaller::ActivateFwStrategy(uint32_t manager) {
    std::unique_lock lock = LockStrategy();
    if (!FileExists(InstalledFile(kPendingRuleListFile)) && !FileExists(InstalledFile(kPendingStrategyFile)))
        return Reply::Ok;
    Answer answer = Activate(manager);
    lock.unlock();
    hooks_.activation_ended(answer.code == Reply::Ok);
    return answer;
}

Answer StrategyInstaller::Activate(uint32_t manager) {
    const bool rule_list = FileExists(InstalledFile(kPendingRuleListFile));
    const std::optional<StoredStrategy> strategy = ReadPending(rule_list);
    const RefusedRules refused = strategy ? CheckCrFwStrategy(*strategy) : RefusedRules{};
    if (refused.count > 0) {
        Print(fmt::sprintf(" %d rules not correct ! %X  - mask of Providers collisions ", refused.count,
                           refused.algorithms));
        Print(" Strategy not loaded ");
        Print("structure of Providers collision was sent");
        return {Reply::UnsupportedAlgorithms, EncodeRefusedRules(refused)};
    }
    const bool committed =
        rule_list ? ConvertOldFilter(strategy)
                  : strategy && RenameFile(InstalledFile(kPendingStrategyFile), InstalledFile(kStrategyFile));
    const bool in_force =
        committed && CommitCryptProperties() && Load(*strategy) && configuration_.SaveFilterConfiguration();
    services_.log.WriteLogEvent({.id = in_force ? LogId::FwStrategyLoaded : LogId::FwStrategyLoadFailed,
                                 .manager = manager,
                                 .name = strategy ? strategy->header.identity.name : ""});
    return in_force ? Reply::Ok : Reply::SaveError;
}

std::optional<StoredStrategy> StrategyInstaller::ReadPending(bool rule_list) const {
    const std::optional<Bytes> file = ReadFile(InstalledFile(rule_list ? kPendingRuleListFile : kPendingStrategyFile));
    if (!file) return std::nullopt;
    return rule_list ? DecodeRuleListFile(*file, services_.clock) : DecodeStrategyFile(*file);
}

bool StrategyInstaller::ConvertOldFilter(const std::optional<StoredStrategy>& strategy) const {
    const std::optional<Bytes> file = strategy ? EncodeStrategyFile(*strategy) : std::nullopt;
    const bool converted =
        file && WriteInstalledFile(kStrategyFile, *file) && RemoveFile(InstalledFile(kPendingRuleListFile));
    Print(converted ? " Old format of FW strategy file was converted "
                    : " Error during convertion from old format FW ");
    return converted;
}

bool StrategyInstaller::CanEncrypt(const AgentCryptRule& rule) const {
    const uint16_t algorithm = rule.encryption.algorithm;
    return Includes(services_.state.active_facilities, Facility::Vpn) &&
           (algorithm == kAlgorithmRc2 || algorithm == kAlgorithmRc4);
}

RefusedRules StrategyInstaller::CheckCrFwStrategy(const StoredStrategy& strategy) const {
    RefusedRules refused;
    for (const AgentCryptRule& rule : strategy.rules) {
        if (!Encrypts(rule) || CanEncrypt(rule)) continue;
        const uint16_t algorithm = rule.encryption.algorithm;
        ++refused.count;
        if (algorithm >= 1 && algorithm <= kHighestAlgorithm) refused.algorithms |= uint32_t{1} << (algorithm - 1);
    }
    return refused;
}

bool StrategyInstaller::LoadCrFwStrategy() {
    const std::unique_lock lock = LockStrategy();
    const std::optional<Bytes> file = ReadFile(InstalledFile(kStrategyFile));
    const std::optional<StoredStrategy> strategy = file ? DecodeStrategyFile(*file) : std::nullopt;
    if (!strategy) {
        Print(fmt::sprintf(" CR+FW strategy not loaded , have a problem with file %s", kStrategyFile));
        return false;
    }
    if (const RefusedRules refused = CheckCrFwStrategy(*strategy); refused.count > 0) {
        Print(fmt::sprintf(" %d rules not loaded ! %X  - mask of Providers collisions ", refused.count,
                           refused.algorithms));
    }
    return Load(*strategy);
}

bool StrategyInstaller::Load(const StoredStrategy& strategy) {
    // Half a table could pass what the whole one drops or enciphers, so nothing passes while it is being filled.
    const bool filled = driver_.SetFwFilterMode(FilterMode::Suspended) && FillRuleTable(strategy);
    return driver_.SetFwFilterMode(configuration_.Get().mode) && filled;
}

bool StrategyInstaller::FillRuleTable(const StoredStrategy& strategy) {
    if (!temp_rules_.ClearRuleTable()) return false;
    monitor_.ForgetRuleIds();
    configuration_.Change([&](FirewallState& state) { state.strategy = strategy.header.identity; });
    bool encrypts = false;
    for (const AgentCryptRule& rule : strategy.rules) {
        const bool usable = !Encrypts(rule) || CanEncrypt(rule);
        if (!driver_.AddFwRule(usable ? rule : AsDropRule(rule.rule))) return false;
        encrypts |= usable && Encrypts(rule);
    }
    driver_.SetIpsecValues(encrypts ? hooks_.own_vpn_address() : 0);
    return true;
}

bool StrategyInstaller::SetFilterMode(FilterMode mode) {
    const std::unique_lock lock = LockStrategy();
    if (!driver_.SetFwFilterMode(mode)) return false;
    configuration_.Change([&](FirewallState& state) { state.mode = mode; });
    return true;
}

}  // namespace quorvane::agent
