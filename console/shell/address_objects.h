#pragma once

#include <memory>

#include "console/shell/base_object.h"

namespace quorvane::console {

inline constexpr uint32_t kAllOnesAddress = 0xFFFFFFFF;

// The network that a global address object of a NAT strategy must lie in. The default admits every address.
struct GlobalNetwork {
    uint32_t address = 0;
    uint32_t mask = 0;

    bool Contains(const AddressRange& range) const {
        return (range.first & mask) == address && (range.last & mask) == address;
    }
};

// What happens when a host has moved more data than it may.
struct TrafficControl {
    static constexpr uint16_t kPass = 0x01;
    static constexpr uint16_t kAlert = 0x08;
    static constexpr uint16_t kLog = 0x10;
    static constexpr uint16_t kSuspend = 0x20;
    static constexpr uint32_t kBytesPerKilobyte = 1024;

    bool enabled = false;
    AddressRange covered;
    uint32_t limit_bytes = 1024 * kBytesPerKilobyte;
    uint16_t actions = kPass | kAlert;
    uint16_t suspend_minutes = 0;
};

// An address object with a traffic limit.
class CNetworkBaseObject : public CBaseObject {
public:
    // After a load it covers the object's own addresses, whatever the record said.
    const TrafficControl& GetTrafficControl() const { return traffic_; }
    void SetTrafficControl(const TrafficControl& traffic) { traffic_ = traffic; }

protected:
    using CBaseObject::CBaseObject;

    void FillTrafficControl(ByteWriter& out) const;
    void DecodTrafficControl(ByteReader& in);
    void OnDataDecoded() override { traffic_.covered = GetAddressRange(); }

private:
    TrafficControl traffic_;
};

class CHost : public CNetworkBaseObject {
public:
    explicit CHost(ObjectStore& store) : CNetworkBaseObject(store, ObjectType::Host) {}

    uint32_t GetAddress() const { return address_; }
    // The name that the address was looked up by; empty if it was typed.
    const std::string& GetHostName() const { return host_name_; }
    void SetAddress(uint32_t address, std::string host_name = {});

    AddressRange GetAddressRange() const override { return {address_, address_}; }
    void FillAgentRule(RuleSide side, AgentRule& rule) const override;
    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    uint32_t address_ = 0;
    std::string host_name_;
};

class CRange : public CBaseObject {
public:
    explicit CRange(ObjectStore& store) : CBaseObject(store, ObjectType::Range) {}

    void SetAddressRange(const AddressRange& range) { range_ = range; }

    AddressRange GetAddressRange() const override { return range_; }
    void FillAgentRule(RuleSide side, AgentRule& rule) const override;
    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    AddressRange range_;
};

class CNetWork : public CBaseObject {
public:
    explicit CNetWork(ObjectStore& store) : CBaseObject(store, ObjectType::Network) {}

    // The address as it was typed, which may have host bits.
    uint32_t GetAddress() const { return address_; }
    uint32_t GetMask() const { return mask_; }
    void SetNetwork(uint32_t address, uint32_t mask);

    // The first and last host, without the network and broadcast addresses where there is room for those.
    AddressRange GetAddressRange() const override;
    // Whether the mask's host bits are its lowest ones, so that every address from the first host to the last is one
    // of the network's.
    bool HasContiguousMask() const { return (~mask_ & (~mask_ + 1)) == 0; }
    void FillAgentRule(RuleSide side, AgentRule& rule) const override;
    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    uint32_t address_ = 0;
    uint32_t mask_ = 0;
};

// The addresses of stored objects; 0 for one that cannot be loaded.
uint32_t GetHostAddress(ObjectStore& store, ObjectId id);
AddressRange GetRangeAddresses(ObjectStore& store, ObjectId id);
AddressRange GetNetworkRange(ObjectStore& store, ObjectId id);

// The stored host, range or network `id`, whichever it is; null for anything else.
std::unique_ptr<CBaseObject> LoadAddressObject(ObjectStore& store, ObjectId id);

}  // namespace quorvane::console
