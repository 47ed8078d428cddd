// The same bytes as each file that firewall, NAT and ARP processor read, and as each report that a console gets.

#include "agent/arp/arp_configuration.h"
#include "agent/firewall/filter_file.h"
#include "agent/firewall/strategy_files.h"
#include "agent/nat/nat_file.h"
#include "protocol/counters_messages.h"
#include "protocol/record_codec.h"
#include "protocol/rule_messages.h"
#include "protocol/vpn_messages.h"

using namespace quorvane;
using namespace quorvane::agent;

namespace {

void UseStatistics(std::vector<HostEntry> entries) {
    const DateTime now{2001, 1, 31, 9};
    for (HostEntry& entry : entries) {
        MonitoredHost host(std::move(entry));
        host.LearnTimeFrame(now, 1);
        if (HostLink* link = host.ReopenLink({}, now, UINT32_MAX)) host.CountActivity(*link, {}, now);
        host.StartDay(now);
    }
}

// The framing has a fuzzer of its own, so the bytes are dealt out to fields and records directly.
ConfigContents DealOut(const ConfigLayout& layout, ByteView bytes) {
    ByteReader in(bytes);
    const auto take = [&](size_t size) { return ByteWriter().Append(in.Take(size)).PadTo(size).Take(); };
    ConfigContents contents;
    for (const size_t size : layout.field_sizes) contents.fields.push_back(take(size));
    for (const size_t size : layout.record_sizes) contents.lists.push_back({take(size)});
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView bytes(data, size);
    UseStatistics(Field(DecodeStatisticsFile(bytes)));
    if (std::optional<HostEntry> day = DecodeDayFile(bytes)) UseStatistics({std::move(*day)});
    EncodeStrategyFile(Field(DecodeRuleListFile(bytes, SystemClock())));
    DecodeStrategyFile(bytes);
    DecodeNatFile(bytes, SystemClock());
    EncodeFilterFile(DecodeFilterFile(DealOut(FilterFileLayout(), bytes)));
    ReadArpConfiguration(IniFile::Parse(AsText(bytes)));

    DecodeAuthFilterMessage(bytes);
    DecodeConnectionsPart(bytes);
    DecodeCryptProperties(bytes);
    DecodeRefusedRules(bytes);
    DecodeSessionsPart(bytes);
    DecodeStatisticsMessage(bytes);
    Decoded(DecodeFwCountersReply, bytes);
    Decoded(DecodeNatCountersReply, bytes);
    return 0;
}
