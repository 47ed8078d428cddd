#include "tests/support/strategy/stored_strategies.h"

#include "console/shell/agent_keys.h"
#include "platform/address.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::test {

using namespace console;

FilterRule Rule(ObjectId source, ObjectId destination, ObjectId service, uint16_t action) {
    FilterRule rule = NewRule();
    rule.source.object = source;
    rule.destination.object = destination;
    rule.service.object = service;
    rule.action = action;
    return rule;
}

ObjectId AddStrategy(ObjectStore& store, const std::string& name, std::vector<FilterRule> rules, ObjectId properties) {
    CFilter strategy(store);
    strategy.Rules() = std::move(rules);
    strategy.SetPropertiesId(properties);
    return AddObject(strategy, name);
}

ObjectId AddPartnerAgent(ObjectStore& store, const std::string& name, const std::string& internet_address,
                         const std::string& vpn_id) {
    const ObjectId id = AddAgent(store, name, kLoopbackAddress);
    WriteAgentInternetIP(store, id, internet_address);
    WriteAgentEntity(store, id, vpn_id);
    return id;
}

}  // namespace quorvane::test
