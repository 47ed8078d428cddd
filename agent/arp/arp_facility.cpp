#include "agent/arp/arp_facility.h"

#include <fmt/ranges.h>

#include "agent/arp/arp_configuration.h"
#include "agent/core/installed_file.h"
#include "platform/address.h"
#include "protocol/arp_file.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kPeriod{1000};

struct RewriteText {
    ArpRewrite kind;
    std::string_view name;
    bool of_sender;
};

constexpr RewriteText kRewrites[] = {
    {ArpRewrite::ReplyClaimsAskedAddress, "Rep", true},    {ArpRewrite::SenderBecameVirtualRouter, "R>V", true},
    {ArpRewrite::RequestAsksForThisMachine, "Req", false}, {ArpRewrite::RequestAsksForRealRouter, "V>R", false},
    {ArpRewrite::TargetBecameLocalAddress, "G>O", false},  {ArpRewrite::SenderBecameOwnAddress, "O>G", true},
};

std::string PartyText(const MacAddress& hardware, uint32_t address) {
    return fmt::format("{:02X} {} ", fmt::join(hardware, ""), hostadtoa(address));
}

std::string EntryLine(const ArpLogEntry& entry) {
    const auto* rewrite = std::ranges::find(kRewrites, entry.kind, &RewriteText::kind);
    if (rewrite == std::end(kRewrites)) return " ARP: ERROR printing ARP Frame !";
    const std::string written = "<" + hostadtoa(entry.written);
    return fmt::format("ARP {} {}{}\n{:17}{}{}", rewrite->name, PartyText(entry.sender_hardware, entry.sender),
                       rewrite->of_sender ? written + " " : "", "", PartyText(entry.target_hardware, entry.target),
                       rewrite->of_sender ? "" : written);
}

}  // namespace

std::vector<std::string> ArpLogLines(const ArpFrameLog& log) {
    std::vector<std::string> lines;
    for (const ArpLogEntry& entry : log.entries) lines.push_back(EntryLine(entry));
    if (log.rewrites > ArpFrameLog::kMaxEntries)
        lines.emplace_back(" ARP: ERROR Information about some ARP frames is lost ! ");
    return lines;
}

bool ArpFacility::Start() {
    SendArpConfiguration();  // an agent without facilities has no driver to send it to
    thread_ = std::jthread([this] { ARP_MainThread(); });
    return true;
}

bool ArpFacility::SendArpConfiguration() const {
    return driver_.SetArpConfig(
        ReadArpConfiguration(IniFile::Load(InstalledFile(arp_file::kName)).value_or(IniFile())));
}

void ArpFacility::ARP_MainThread() const {
    while (state_.Pause(kPeriod)) {
        if (!state_.trace_arp) continue;
        for (const std::string& line : ArpLogLines(Field(driver_.ReadArpFrames()))) PrintInfo(line);
    }
}

}  // namespace quorvane::agent
