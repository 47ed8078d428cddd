// The stored partner list.

#include <cstdlib>

#include "agent/vpn/crypt_file.h"

using namespace quorvane::agent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<CryptFile> file = DecodeCryptFile({data, size});
    if (file && DecodeCryptFile(EncodeCryptFile(*file)) != file) std::abort();
    return 0;
}
