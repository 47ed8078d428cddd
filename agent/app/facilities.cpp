#include "agent/app/facilities.h"

namespace quorvane::agent {

FacilityList MakeFacilities(const AgentServices& /*agent*/, const AgentPorts& /*ports*/) {
    FacilityList facilities;
    return facilities;
}

}  // namespace quorvane::agent
