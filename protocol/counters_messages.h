#pragma once

#include <optional>

#include "common/date_time.h"
#include "protocol/fw_settings.h"
#include "protocol/list_message.h"
#include "protocol/nat_event.h"

namespace quorvane {

// The reply to Request::GetFwCounters.
struct FwCountersReply {
    static constexpr size_t kSize = 104;

    uint32_t dropped = 0;  // these three count from the agent's start and are never cleared
    uint32_t rejected = 0;
    uint32_t passed = 0;
    uint32_t log_capacity = 0;
    uint32_t log_records = 0;
    FwCounters driver;
    FilterMode mode = FilterMode::Filtering;
    StrategyIdentity strategy;
    DateTime local_time;

    bool operator==(const FwCountersReply&) const = default;
};

void EncodeFwCountersReply(ByteWriter& out, const FwCountersReply& reply);
std::optional<FwCountersReply> DecodeFwCountersReply(ByteReader& in);

// The reply to Request::GetNatCounters.
struct NatCountersReply {
    static constexpr size_t kSize = 114;

    uint32_t translated = 0;
    uint32_t leases_granted = 0;
    uint32_t leases_ended = 0;  // taken over or expired
    uint32_t leases_in_use = 0;
    uint32_t log_capacity = 0;
    uint32_t log_records = 0;
    NatCounters driver;
    StrategyIdentity strategy;

    bool operator==(const NatCountersReply&) const = default;
};

void EncodeNatCountersReply(ByteWriter& out, const NatCountersReply& reply);
std::optional<NatCountersReply> DecodeNatCountersReply(ByteReader& in);

}  // namespace quorvane
