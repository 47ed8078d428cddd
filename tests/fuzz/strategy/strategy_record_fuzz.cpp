// Reads the input as each record of a strategy. What was read must survive being written and read again.

#include <cstdlib>

#include "console/strategy/conversion/old_filter.h"
#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/nat_strategy.h"
#include "console/strategy/vpn_partners.h"

namespace quorvane::console {
namespace {

std::optional<Bytes> Rewritten(CBaseObject& object, ByteView record) {
    ByteReader in(record);
    object.DecodDataBuffer(in);
    if (!in.Ok()) return std::nullopt;
    ByteWriter out;
    object.FillDataBuffer(out);
    return out.Take();
}

void Check(CBaseObject&& object, ByteView input) {
    const std::optional<Bytes> record = Rewritten(object, input);
    if (record && Rewritten(object, *record) != record) std::abort();
}

// An old record is written in the current form.
void CheckConversion(OldFilter&& old, ByteView input) {
    const std::optional<Bytes> record = Rewritten(old, input);
    CFilter converted(old.Store());
    if (record && Rewritten(converted, *record) != record) std::abort();
}

}  // namespace
}  // namespace quorvane::console

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane::console;
    static ObjectStore unopened("unopened");
    Check(CFilter(unopened), {data, size});
    Check(CFilterProperties(unopened), {data, size});
    Check(CNATStrg(unopened), {data, size});
    Check(CVPNPartners(unopened), {data, size});
    CheckConversion(OldFilter(unopened), {data, size});
    CheckConversion(OldFilter_NEW(unopened), {data, size});
    return 0;
}
