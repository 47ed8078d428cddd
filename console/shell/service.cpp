#include "console/shell/service.h"

#include <netinet/in.h>

#include <algorithm>

#include "console/shell/code_names.h"
#include "platform/text.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kNotInProtocolNames = "!#$%&()-0123456789@^";

RulePorts Ordered(RulePorts ports) {
    return {ports.low, std::max(ports.low, ports.high)};
}

}  // namespace

CService::CService(ObjectStore& store, ObjectType type) : CBaseObject(store, type) {
    if (type == ObjectType::TcpService) protocol_ = kProtocolTcp;
    if (type == ObjectType::UdpService) protocol_ = kProtocolUdp;
    if (type == ObjectType::AnyService) destination_ = RulePorts{};
}

void CService::SetProtocol(uint16_t protocol) {
    protocol_ = protocol;
    const bool has_ports = protocol == kProtocolAny || protocol == kProtocolTcp || protocol == kProtocolUdp;
    if (!IsStored()) destination_ = RulePorts::Only(0);
    if (has_ports && destination_ == RulePorts::Only(0)) destination_ = RulePorts{};
}

void CService::SetPorts(RulePorts source, RulePorts destination) {
    source_ = Ordered(source);
    destination_ = Ordered(destination);
}

std::optional<Refusal> CService::CheckName() const {
    const std::optional<Refusal> refusal = CBaseObject::CheckName();
    return refusal || GetType() != ObjectType::ProtocolService ? refusal : CheckNameCharacters(kNotInProtocolNames);
}

void CService::FillAgentRule(RuleSide, AgentRule& rule) const {
    rule.protocol = protocol_;
    rule.source_ports = source_;
    rule.destination_ports = destination_;
}

void CService::FillDataBuffer(ByteWriter& out) const {
    out.U16(protocol_).U16(source_.low).U16(source_.high).U16(destination_.low).U16(destination_.high);
}

void CService::DecodDataBuffer(ByteReader& in) {
    protocol_ = in.U16();
    source_ = {in.U16(), in.U16()};
    destination_ = {in.U16(), in.U16()};
}

ObjectId FindOrCreateAnyService(ObjectStore& store) {
    if (const ObjectId id = store.GetFirstObjectOfType(ObjectType::AnyService); id != kNoObject) return id;
    CService any(store, ObjectType::AnyService);
    any.SetName("ANY");
    any.ApplyChanges();
    return any.GetId();
}

std::optional<uint16_t> GuessProtocol(std::string_view name) {
    constexpr uint16_t kGgp = 3;
    constexpr uint16_t kNd = 77;
    constexpr uint16_t kCandidates[] = {kProtocolIcmp, kProtocolUdp, kGgp, kProtocolTcp, IPPROTO_PUP, IPPROTO_IDP, kNd};
    for (const uint16_t protocol : kCandidates)
        if (UpperCase(name).find(GetProtocolName(protocol)) != std::string::npos) return protocol;
    return std::nullopt;
}

}  // namespace quorvane::console
