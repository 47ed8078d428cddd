#include <gmock/gmock.h>

#include "console/shell/service.h"
#include "console/strategy/filter.h"
#include "console/strategy/stored_strategies.h"
#include "tests/support/driver/local_driver.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace test;

// The console and the driver must mean the same by a rule, which neither side's own tests can show.
class ObjectsInDriverTest : public StoreTest {
protected:
    ObjectsInDriverTest() { RegisterStrategyObjects(store_); }

    bool HttpsPasses(uint32_t client, uint32_t server) {
        return !driver_.In(Tcp({client, 40000}, {server, 443}, {.flags = kTcpSyn})).empty();
    }

    LocalDriver driver_;
};

TEST_F(ObjectsInDriverTest, ANetworkReachesAGroupByAnyServiceAndANewHostJoinsNeither) {
    const uint32_t client = Ipv4(192, 168, 1, 77);
    const ObjectId clients = AddNetwork(store_, "Clients", Ipv4(192, 168, 1, 5), Ipv4(255, 255, 255, 0));
    const ObjectId first = AddHost(store_, "first", Ipv4(10, 0, 0, 1));
    const ObjectId servers = AddGroup(store_, "Servers", {first, AddHost(store_, "second", Ipv4(10, 0, 0, 2))});
    CFilter strategy(store_);
    strategy.Rules() = {{.source = {clients},
                         .destination = {servers},
                         .service = {FindOrCreateAnyService(store_)},
                         .action = kActionPass}};

    std::vector<AgentRule> rules;
    ASSERT_FALSE(strategy.BuildAgentRules(rules));
    ASSERT_EQ(rules.size(), 2);
    driver_.Load(FwParams{});
    for (const AgentRule& rule : rules) driver_.AddRule(rule);
    EXPECT_TRUE(HttpsPasses(client, Ipv4(10, 0, 0, 1)));
    EXPECT_TRUE(HttpsPasses(client, Ipv4(10, 0, 0, 2)));
    EXPECT_FALSE(HttpsPasses(client, Ipv4(10, 0, 0, 3)));
    EXPECT_FALSE(HttpsPasses(Ipv4(192, 168, 2, 77), Ipv4(10, 0, 0, 2)));

    store_.RemoveObject(first);
    EXPECT_NE(AddHost(store_, "stranger", Ipv4(10, 9, 9, 9)), first);
    EXPECT_TRUE(strategy.BuildAgentRules(rules)) << "the group still names the deleted host";
}

}  // namespace
}  // namespace quorvane::console
