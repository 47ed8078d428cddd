#pragma once

#include "console/shell/base_object.h"
#include "protocol/fw_rule.h"

namespace quorvane::console {

// The protocol and ports that a rule applies to: a TCP or UDP service, a whole protocol, or "ANY".
class CService : public CBaseObject {
public:
    // A load takes the type from the store, so any service loads into a default one.
    explicit CService(ObjectStore& store, ObjectType type = ObjectType::TcpService);

    // 0 stands for every protocol.
    uint16_t GetProtocol() const { return protocol_; }
    // For a protocol service. TCP, UDP and "every protocol" get all ports, since the driver compares them there.
    void SetProtocol(uint16_t protocol);

    RulePorts GetSourcePorts() const { return source_; }
    RulePorts GetDestinationPorts() const { return destination_; }
    // A last port below the first is raised to it.
    void SetPorts(RulePorts source, RulePorts destination);

    std::optional<Refusal> CheckName() const override;
    void FillAgentRule(RuleSide side, AgentRule& rule) const override;
    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    uint16_t protocol_ = 0;
    RulePorts source_;
    RulePorts destination_ = RulePorts::Only(0);
};

// The id of the service "ANY", which is created if the store lacks it; kNoObject if that fails.
ObjectId FindOrCreateAnyService(ObjectStore& store);

// The number of the first well-known protocol whose name occurs in `name`.
std::optional<uint16_t> GuessProtocol(std::string_view name);

}  // namespace quorvane::console
