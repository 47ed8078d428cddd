#include "agent/firewall/statistics/host_table.h"

namespace quorvane::agent {

const std::shared_ptr<MonitoredHost>& HostTable::FindOrAdd(uint32_t address, const DateTime& now,
                                                           std::optional<uint32_t> keep) {
    const auto known = places_.find(address);
    if (known == places_.end()) {
        const size_t place = PlaceForNewHost(keep);
        places_[address] = place;
        return hosts_[place] = std::make_shared<MonitoredHost>(address, now);
    }
    const std::shared_ptr<MonitoredHost>& host = hosts_[known->second];
    if (!DateEqual(host->Entry().day.day, now)) {
        history_.Append(host->Entry());
        host->StartDay(now);
    }
    return host;
}

size_t HostTable::PlaceForNewHost(std::optional<uint32_t> keep) {
    if (hosts_.size() < kMaxHosts) {
        hosts_.emplace_back();
        return hosts_.size() - 1;
    }
    const HostEntry* stalest = nullptr;
    for (const auto& host : hosts_) {
        const HostEntry& entry = host->Entry();
        if (entry.address == keep) continue;
        if (stalest == nullptr || DateTimeLessOrEqual(entry.last_frame, stalest->last_frame)) stalest = &entry;
    }
    return places_.extract(stalest->address).mapped();
}

void HostTable::MakeRoomForLink() {
    const auto links_of = [](const std::shared_ptr<MonitoredHost>& host) { return host->Entry().links.size(); };
    size_t total = 0;
    for (const auto& host : hosts_) total += links_of(host);
    if (total >= kMaxLinks) (*std::ranges::max_element(hosts_, {}, links_of))->DropOldestClosedLink();
}

std::vector<uint32_t> HostTable::Addresses() const {
    std::vector<uint32_t> addresses;
    for (const auto& host : hosts_) addresses.push_back(host->Entry().address);
    return addresses;
}

std::optional<HostEntry> HostTable::Snapshot(uint32_t address) const {
    const auto known = places_.find(address);
    if (known == places_.end()) return std::nullopt;
    return hosts_[known->second]->Entry();
}

std::optional<Bytes> HostTable::Encode() const {
    if (hosts_.empty()) return std::nullopt;
    std::vector<const HostEntry*> entries;
    for (const auto& host : hosts_) entries.push_back(&host->Entry());
    return EncodeStatisticsFile(entries);
}

void HostTable::Restore(std::vector<HostEntry> entries) {
    hosts_.clear();
    places_.clear();
    for (HostEntry& entry : entries) {
        if (!places_.emplace(entry.address, hosts_.size()).second) continue;
        hosts_.push_back(std::make_shared<MonitoredHost>(std::move(entry)));
    }
}

}  // namespace quorvane::agent
