#include "agent/app/facilities.h"

#include "agent/arp/arp_facility.h"
#include "agent/arp/dialup_facility.h"
#include "agent/auth/authentication.h"
#include "agent/firewall/firewall_facility.h"
#include "agent/nat/nat_facility.h"
#include "agent/vpn/vpn_facility.h"

namespace quorvane::agent {

FacilityList MakeFacilities(const AgentServices& agent, const AgentPorts& ports) {
    FacilityList facilities;
    facilities.push_back(std::make_unique<ArpFacility>(agent));
    auto firewall_facility = std::make_unique<FirewallFacility>(agent);
    Firewall& firewall = firewall_facility->Components();
    ports.tcp.SetPortHandler([&firewall] { firewall.configuration.FollowAgentPorts(); });
    ports.udp.SetPortHandler([&firewall] { firewall.configuration.FollowAgentPorts(); });
    facilities.push_back(std::move(firewall_facility));
    facilities.push_back(std::make_unique<NatFacility>(agent));
    facilities.push_back(std::make_unique<VpnFacility>(agent, ports.udp, firewall.installer, firewall.hooks));
    facilities.push_back(
        std::make_unique<Authentication>(agent, ports.tcp, ports.udp, firewall.temp_rules, firewall.hooks));
    facilities.push_back(std::make_unique<DialupFacility>(agent));
    return facilities;
}

}  // namespace quorvane::agent
