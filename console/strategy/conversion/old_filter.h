#pragma once

#include "console/strategy/filter.h"

namespace quorvane::console {

// A firewall strategy in a store of version 2.0. It is read in the old form, which has no VPN partners and shorter
// rules, and written in the current one.
class OldFilter : public CFilter {
public:
    explicit OldFilter(ObjectStore& store) : OldFilter(store, kRuleSizeV20) {}

    void DecodDataBuffer(ByteReader& in) override { DecodOldRecord(in, rule_size_); }

protected:
    OldFilter(ObjectStore& store, size_t rule_size) : CFilter(store), rule_size_(rule_size) {}

private:
    size_t rule_size_;
};

// The same for version 2.1, whose rules end with the access time.
class OldFilter_NEW : public OldFilter {
public:
    explicit OldFilter_NEW(ObjectStore& store) : OldFilter(store, kRuleSizeV21) {}
};

}  // namespace quorvane::console
