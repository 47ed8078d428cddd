#include "common/features.h"

#include "platform/crypto/provider.h"

namespace quorvane {

FacilityMask GetMaskOfNonPortableFeatures() {
    return crypto::LoadProvider() != nullptr ? kAllFacilities : kAllFacilities & ~MaskOf(Facility::Vpn);
}

}  // namespace quorvane
