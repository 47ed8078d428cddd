#pragma once

#include <string>
#include <vector>

#include "console/shell/group.h"
#include "console/shell/object_store.h"

// Fills a store for a test. Each function gives the new object's id, and fails the test if it was not stored.

namespace quorvane::test {

console::ObjectId AddObject(console::CBaseObject& object, const std::string& name);
console::ObjectId AddHost(console::ObjectStore& store, const std::string& name, uint32_t address);
console::ObjectId AddRange(console::ObjectStore& store, const std::string& name, uint32_t first, uint32_t last);
console::ObjectId AddNetwork(console::ObjectStore& store, const std::string& name, uint32_t address, uint32_t mask);
console::ObjectId AddTcpService(console::ObjectStore& store, const std::string& name, uint16_t port);
console::ObjectId AddAgent(console::ObjectStore& store, const std::string& name, uint32_t address);
console::ObjectId AddUser(console::ObjectStore& store, const std::string& name, const std::string& phrase);
console::ObjectId AddGroup(console::ObjectStore& store, const std::string& name,
                           const std::vector<console::ObjectId>& members,
                           console::GroupKind kind = console::GroupKind::NetworkObjects);

// The store's file as it stands.
std::string StoreText(const console::ObjectStore& store);

// Keeps a store from being written for as long as it lives, also for root, by moving its folder aside.
class UnwritableStore {
public:
    explicit UnwritableStore(const console::ObjectStore& store);
    UnwritableStore(const UnwritableStore&) = delete;
    UnwritableStore& operator=(const UnwritableStore&) = delete;
    ~UnwritableStore();

private:
    std::filesystem::path folder_;
    std::filesystem::path aside_;
};

}  // namespace quorvane::test
