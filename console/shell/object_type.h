#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane::console {

using ObjectId = uint16_t;
inline constexpr ObjectId kNoObject = 0xFFFF;
inline constexpr size_t kMaxObjectName = 20;

// The numbers are those of the store's object table.
enum class ObjectType : uint8_t {
    None = 0,
    Filter = 1,  // a firewall strategy
    Agent = 2,
    Host = 3,
    Range = 4,
    Network = 5,
    Group = 6,
    ProtocolService = 7,
    TcpService = 8,
    UdpService = 9,
    OtherService = 10,
    StoreHeader = 11,
    AnyService = 12,
    Properties = 13,  // of a firewall strategy
    NatStrategy = 14,
    User = 18,
    VpnPartners = 23,
};

inline constexpr ObjectType kServiceTypes[] = {ObjectType::AnyService, ObjectType::TcpService, ObjectType::UdpService,
                                               ObjectType::ProtocolService, ObjectType::OtherService};

// The column of a rule in which an object can stand.
enum class ObjectKind { Other, Service, Address };

// The records that an object's section can hold.
enum class RecordTag {
    None,
    Filter,
    Agent,
    Host,
    Range,
    Network,
    Group,
    Service,
    ObjectTable,
    Notes,
    Properties,
    NatStrategy,
    VpnPartners,
    User,
    SpoofingNetworks,
};

bool IsValidObjectType(ObjectType type);

// The short code that lists show beside a name and that default names are built from.
std::string_view GetObjectTypeCode(ObjectType type);

// The name of the type's icon; empty if it has none.
std::string_view GetObjectTypeIcon(ObjectType type);

ObjectKind GetObjectTypeKind(ObjectType type);

// The record that holds the data of the type's objects.
RecordTag GetObjectTypeRecord(ObjectType type);

std::string_view GetObjectTypeSection(ObjectType type);

}  // namespace quorvane::console
