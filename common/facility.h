#pragma once

#include <cstdint>

namespace quorvane {

// A numbered function of the system. Facility n is bit n of every facility mask.
enum class Facility : uint16_t { Agent = 0, Firewall = 1, Nat = 2, Vpn = 3, Authentication = 4, DialUp = 5 };

using FacilityMask = uint32_t;
constexpr FacilityMask kAllFacilities = 0xFFFFFFFF;

constexpr FacilityMask MaskOf(Facility facility) {
    return FacilityMask{1} << static_cast<unsigned>(facility);
}

constexpr bool Includes(FacilityMask mask, Facility facility) {
    return (mask & MaskOf(facility)) != 0;
}

// The facilities whose agent side, respectively driver side, the given ones rest on.
FacilityMask GetScaleOfAgentsResources(FacilityMask facilities);
FacilityMask GetScaleOfDriverResources(FacilityMask facilities);

// Null above 31.
const char* GetFacilityNameString(uint16_t number);

}  // namespace quorvane
