#pragma once

#include <cstdint>

#include "common/driver_device.h"

// The functions of the driver's control device. Each comment gives input -> output; numbers are little-endian and
// addresses in host order. kIoctlGetVersion stands with the device itself.
namespace quorvane {

constexpr uint32_t kIoctlFwReadTable = DeviceControlCode(130);  // u16 RuleListType -> rule table image
constexpr uint32_t kIoctlFwSortRules = DeviceControlCode(131);
constexpr uint32_t kIoctlFwSetParams = DeviceControlCode(137);      // FwParams
constexpr uint32_t kIoctlFwGetParams = DeviceControlCode(138);      // -> FwParams
constexpr uint32_t kIoctlFwGetMode = DeviceControlCode(139);        // -> u16 FilterMode
constexpr uint32_t kIoctlFwSetMode = DeviceControlCode(140);        // u16 FilterMode
constexpr uint32_t kIoctlFwSetIpsecValue = DeviceControlCode(141);  // u32 address
constexpr uint32_t kIoctlFwSetCounters = DeviceControlCode(144);    // FwCounters
constexpr uint32_t kIoctlFwGetCounters = DeviceControlCode(145);    // -> FwCounters
constexpr uint32_t kIoctlFwReadEvents = DeviceControlCode(146);     // FwEventRequest() -> FwEventBuffer
constexpr uint32_t kIoctlFwClearNetworks = DeviceControlCode(153);
constexpr uint32_t kIoctlFwAddNetwork = DeviceControlCode(154);      // IpNetwork
constexpr uint32_t kIoctlFwAddRule = DeviceControlCode(160);         // FwRuleRecord -> u16 rule id
constexpr uint32_t kIoctlFwInsertRule = DeviceControlCode(161);      // the same, at the head of the strategy
constexpr uint32_t kIoctlFwAddTempRule = DeviceControlCode(162);     // the same, at the head of the temporary rules
constexpr uint32_t kIoctlFwAppendTempRule = DeviceControlCode(163);  // the same, at their tail
constexpr uint32_t kIoctlFwClearRules = DeviceControlCode(165);
constexpr uint32_t kIoctlFwRemoveTempRule = DeviceControlCode(166);  // u16 rule id -> u16 rule id
constexpr uint32_t kIoctlFwSetProperties = DeviceControlCode(167);   // HalfOpenSettings
constexpr uint32_t kIoctlFwSuspend = DeviceControlCode(201);
constexpr uint32_t kIoctlFwResume = DeviceControlCode(202);

constexpr uint32_t kIoctlNatSetAgentPorts = DeviceControlCode(210);     // NatAgentPorts
constexpr uint32_t kIoctlNatSetCounters = DeviceControlCode(211);       // NatCounters
constexpr uint32_t kIoctlNatGetCounters = DeviceControlCode(212);       // -> NatCounters
constexpr uint32_t kIoctlNatReadEvents = DeviceControlCode(213);        // NatEventRequest() -> NatEventBuffer
constexpr uint32_t kIoctlNatLoadTable = DeviceControlCode(214);         // NatTableImage
constexpr uint32_t kIoctlNatSetIpsecValue = DeviceControlCode(215);     // u32 address
constexpr uint32_t kIoctlNatSetDialupAddress = DeviceControlCode(216);  // u32 address

constexpr uint32_t kIoctlVpnExchangeFrames = DeviceControlCode(226);  // VPN frame records -> diverted datagrams

constexpr uint32_t kIoctlArpSetConfig = DeviceControlCode(240);   // ArpDriverConfig
constexpr uint32_t kIoctlArpReadFrames = DeviceControlCode(241);  // -> ArpFrameLog

}  // namespace quorvane
