#pragma once

#include "common/facility.h"

namespace quorvane {

// The facilities that this machine can run: all of them, less the VPN where its ciphers are missing.
FacilityMask GetMaskOfNonPortableFeatures();

}  // namespace quorvane
