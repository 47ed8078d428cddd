#include "agent/app/facilities.h"

#include "agent/arp/arp_facility.h"
#include "agent/firewall/firewall_facility.h"
#include "agent/nat/nat_facility.h"

namespace quorvane::agent {

FacilityList MakeFacilities(const AgentServices& agent, const AgentPorts& /*ports*/) {
    FacilityList facilities;
    facilities.push_back(std::make_unique<ArpFacility>(agent));
    facilities.push_back(std::make_unique<FirewallFacility>(agent));
    facilities.push_back(std::make_unique<NatFacility>(agent));
    return facilities;
}

}  // namespace quorvane::agent
