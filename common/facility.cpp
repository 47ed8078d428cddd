#include "common/facility.h"

#include <iterator>

namespace quorvane {
namespace {

constexpr uint16_t kMaskBits = 32;
constexpr FacilityMask kFirewall = MaskOf(Facility::Firewall);
constexpr FacilityMask kNat = MaskOf(Facility::Nat);
constexpr FacilityMask kVpn = MaskOf(Facility::Vpn);
constexpr FacilityMask kAuthentication = MaskOf(Facility::Authentication);
constexpr FacilityMask kDialUp = MaskOf(Facility::DialUp);

struct FacilityInfo {
    const char* name;
    FacilityMask agent_needs;
    FacilityMask driver_needs;
};

// By facility number.
constexpr FacilityInfo kFacilities[] = {
    {"Quorvane Agent itself", 0, 0},
    {"FireWall (FW)", kFirewall, kFirewall},
    {"Network Address Translation (NAT)", kNat, kNat},
    {"Virtual Private Network (VPN)", kFirewall | kVpn, kFirewall | kVpn},
    {"User Authentication", kFirewall | kAuthentication, kFirewall},
    {"Dial-Up Address Conversion (DAC)", kNat | kDialUp, kNat | kDialUp},
};

FacilityMask Needs(FacilityMask facilities, FacilityMask FacilityInfo::*side) {
    FacilityMask needs = 0;
    for (size_t number = 0; number < std::size(kFacilities); ++number) {
        if (Includes(facilities, static_cast<Facility>(number))) needs |= kFacilities[number].*side;
    }
    return needs;
}

}  // namespace

FacilityMask GetScaleOfAgentsResources(FacilityMask facilities) {
    return Needs(facilities, &FacilityInfo::agent_needs);
}

FacilityMask GetScaleOfDriverResources(FacilityMask facilities) {
    return Needs(facilities, &FacilityInfo::driver_needs);
}

const char* GetFacilityNameString(uint16_t number) {
    if (number < std::size(kFacilities)) return kFacilities[number].name;
    return number < kMaskBits ? "NotRealizedFacility" : nullptr;
}

}  // namespace quorvane
