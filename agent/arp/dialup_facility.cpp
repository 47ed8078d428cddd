#include "agent/arp/dialup_facility.h"

#include "common/install_directory.h"
#include "common/system_keys.h"
#include "common/trace.h"
#include "platform/address.h"
#include "platform/net/net_error.h"
#include "platform/net/netlink.h"
#include "platform/net/takeover.h"

namespace quorvane::agent {
namespace {

constexpr std::chrono::seconds kPeriod{20};

// In the name of the filtered card, it marks a link whose address changes.
constexpr std::string_view kDialupMark = "NdisWan";

struct DialupReading {
    bool dial_up = true;
    std::optional<uint32_t> address;  // 0 while the link has none
};

uint32_t TapAddress() {
    Netlink netlink;
    const std::optional<Interface> tap = netlink.FindInterface(kTapName);
    for (const OwnAddress& own : netlink.OwnAddresses()) {
        if (tap && own.interface_index == tap->index) return own.address;
    }
    return kAnyAddress;
}

DialupReading ReadDialupAddress() {
    const std::optional<MultiString> cards = DriverParametersKey().GetMultiString(kFiltrationValue);
    if (!cards) return {};
    if (cards->empty() || cards->front().find(kDialupMark) == std::string::npos) return {.dial_up = false};
    try {
        return {.address = TapAddress()};
    } catch (const NetError& error) {
        PrintDebug(Facility::DialUp, error.what());
        return {};
    }
}

}  // namespace

bool DialupFacility::StartDialupConversion() {
    thread_ = std::jthread([this] { DAC_Processor(); });
    PrintInfo("   DAC Processor was launched.");
    return true;
}

void DialupFacility::DAC_Processor() const {
    do {
        const DialupReading reading = ReadDialupAddress();
        if (!reading.dial_up) return;
        if (reading.address) driver_.SetDialupAddress(*reading.address);
    } while (state_.Pause(kPeriod));
}

}  // namespace quorvane::agent
