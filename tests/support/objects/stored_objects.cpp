#include "tests/support/objects/stored_objects.h"

#include <gtest/gtest.h>

#include "console/shell/address_objects.h"
#include "console/shell/agent.h"
#include "console/shell/service.h"
#include "console/shell/user.h"
#include "platform/address.h"
#include "platform/files.h"

namespace quorvane::test {

using namespace console;

ObjectId AddObject(CBaseObject& object, const std::string& name) {
    object.SetName(name);
    EXPECT_EQ(object.ApplyChanges(), Result::Ok) << name;
    return object.GetId();
}

ObjectId AddHost(ObjectStore& store, const std::string& name, uint32_t address) {
    CHost host(store);
    host.SetAddress(address);
    return AddObject(host, name);
}

ObjectId AddRange(ObjectStore& store, const std::string& name, uint32_t first, uint32_t last) {
    CRange range(store);
    range.SetAddressRange({first, last});
    return AddObject(range, name);
}

ObjectId AddNetwork(ObjectStore& store, const std::string& name, uint32_t address, uint32_t mask) {
    CNetWork network(store);
    network.SetNetwork(address, mask);
    return AddObject(network, name);
}

ObjectId AddTcpService(ObjectStore& store, const std::string& name, uint16_t port) {
    CService service(store, ObjectType::TcpService);
    service.SetPorts({}, RulePorts::Only(port));
    return AddObject(service, name);
}

ObjectId AddAgent(ObjectStore& store, const std::string& name, uint32_t address) {
    CAgent agent(store);
    agent.Settings().address = address;
    agent.Settings().internet_address = hostadtoa(address);
    return AddObject(agent, name);
}

ObjectId AddUser(ObjectStore& store, const std::string& name, const std::string& phrase) {
    CUser user(store);
    user.GeneratePasswords("ab12", phrase, 100);
    return AddObject(user, name);
}

ObjectId AddGroup(ObjectStore& store, const std::string& name, const std::vector<ObjectId>& members, GroupKind kind) {
    CGroup group(store, kind);
    for (const ObjectId member : members) EXPECT_FALSE(group.AddMember(member)) << name << " refused " << member;
    return AddObject(group, name);
}

std::string StoreText(const ObjectStore& store) {
    return std::string(AsText(ReadFile(store.Path()).value_or(Bytes{})));
}

UnwritableStore::UnwritableStore(const ObjectStore& store)
    : folder_(store.Path().parent_path()), aside_(folder_.string() + ".aside") {
    std::filesystem::rename(folder_, aside_);
}

UnwritableStore::~UnwritableStore() {
    std::filesystem::rename(aside_, folder_);
}

}  // namespace quorvane::test
