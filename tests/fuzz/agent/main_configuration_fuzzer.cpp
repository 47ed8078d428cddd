// Whatever is accepted as "QuorSyst.ini" is saved again without loss.

#include <cstdlib>

#include "agent/core/main_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane::agent;
    const auto contents = DecodeConfigFile(MainConfigLayout(), {data, size});
    const auto settings = contents ? DecodeMainSettings(*contents) : std::nullopt;
    if (!settings) return 0;
    const quorvane::Bytes saved = EncodeConfigFile(MainConfigLayout(), EncodeMainSettings(*settings));
    if (DecodeMainSettings(DecodeConfigFile(MainConfigLayout(), saved).value()) != settings) std::abort();
    return 0;
}
