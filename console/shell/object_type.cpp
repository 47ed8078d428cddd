#include "console/shell/object_type.h"

#include <algorithm>

namespace quorvane::console {
namespace {

struct TypeInfo {
    ObjectType type;
    std::string_view section;
    std::string_view code;
    std::string_view icon;
    ObjectKind kind;
    RecordTag record;
};

constexpr TypeInfo kUnknownType{ObjectType::None, "", "U", "", ObjectKind::Other, RecordTag::None};

// clang-format off
constexpr TypeInfo kTypes[] = {
    {ObjectType::Filter,          "Filter",         "F",       "firewall",ObjectKind::Other,   RecordTag::Filter},
    {ObjectType::Agent,           "Agent",          "A",       "agent",   ObjectKind::Other,   RecordTag::Agent},
    {ObjectType::Host,            "Host",           "H",       "host",    ObjectKind::Address, RecordTag::Host},
    {ObjectType::Range,           "Range",          "R",       "range",   ObjectKind::Address, RecordTag::Range},
    {ObjectType::Network,         "Network",        "N",       "network", ObjectKind::Address, RecordTag::Network},
    {ObjectType::Group,           "Group",          "G",       "group",   ObjectKind::Address, RecordTag::Group},
    {ObjectType::ProtocolService, "Service",        " ",       "service", ObjectKind::Service, RecordTag::Service},
    {ObjectType::TcpService,      "Service",        "TCP  ",   "service", ObjectKind::Service, RecordTag::Service},
    {ObjectType::UdpService,      "Service",        "UDP  ",   "service", ObjectKind::Service, RecordTag::Service},
    {ObjectType::OtherService,    "Service",        "Other",   "service", ObjectKind::Service, RecordTag::Service},
    {ObjectType::StoreHeader,     "GlobalPropert",  "P",       "",        ObjectKind::Other,   RecordTag::ObjectTable},
    {ObjectType::AnyService,      "ServAny",        "",        "service", ObjectKind::Service, RecordTag::Service},
    {ObjectType::Properties,      "AgentPropert",   "AP",      "",        ObjectKind::Other,   RecordTag::Properties},
    {ObjectType::NatStrategy,     "NatStrategy",    "NS",      "nat",     ObjectKind::Other,   RecordTag::NatStrategy},
    {ObjectType::User,            "User",           "USER",    "user",    ObjectKind::Address, RecordTag::User},
    {ObjectType::VpnPartners,     "IncriptPropert", "Incript", "",        ObjectKind::Other,   RecordTag::VpnPartners},
};
// clang-format on

const TypeInfo& Describe(ObjectType type) {
    const auto* found = std::ranges::find(kTypes, type, &TypeInfo::type);
    return found == std::end(kTypes) ? kUnknownType : *found;
}

}  // namespace

bool IsValidObjectType(ObjectType type) {
    return Describe(type).type != ObjectType::None;
}

std::string_view GetObjectTypeCode(ObjectType type) {
    return Describe(type).code;
}

std::string_view GetObjectTypeIcon(ObjectType type) {
    return Describe(type).icon;
}

ObjectKind GetObjectTypeKind(ObjectType type) {
    return Describe(type).kind;
}

RecordTag GetObjectTypeRecord(ObjectType type) {
    return Describe(type).record;
}

std::string_view GetObjectTypeSection(ObjectType type) {
    return Describe(type).section;
}

}  // namespace quorvane::console
