#pragma once

#include "console/strategy/install_target.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {

// A stored agent that takes an order to install, and answers when the test calls `done`.
struct FakeAgent : console::InstallTarget {
    FakeAgent(console::ObjectStore& store, const std::string& agent_name, const std::string& address,
              const std::string& vpn_id)
        : id(AddPartnerAgent(store, agent_name, address, vpn_id)), name(agent_name) {}

    console::ObjectId AgentId() const override { return id; }
    std::string AgentName() const override { return name; }
    bool IsConnected() const override { return true; }
    bool IsCommander() const override { return commander; }
    bool HasFirewall() const override { return firewall; }
    void InstallStrategy(console::ObjectId strategy, Done when_done) override {
        received = strategy;
        done = std::move(when_done);
    }

    console::ObjectId id;
    std::string name;
    bool commander = true;
    bool firewall = true;
    console::ObjectId received = console::kNoObject;
    Done done;
};

}  // namespace quorvane::test
