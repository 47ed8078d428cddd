// Every datagram, frame and file of user authentication.

#include <cstdlib>

#include "protocol/auth_messages.h"
#include "protocol/record_codec.h"
#include "protocol/user_file.h"

using namespace quorvane;

namespace {

constexpr std::string_view kKey = "fuzzing!";

// As it comes, and also well sealed, for no fuzzer finds the checksum.
template <typename Body>
void Open(ByteView input) {
    OpenAuthFrame<Body>(input, kKey);
    if (input.size() < Body::kSize) return;
    const auto body = OpenAuthFrame<Body>(SealAuthFrame({.body = ToBytes(input.first(Body::kSize))}, kKey), kKey);
    if (body && !OpenAuthFrame<Body>(SealAuthFrame(ToMessage(*body), kKey), kKey)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView input(data, size);
    Decoded(DecodeAuthUdpRequest, input);
    Decoded(DecodeAuthUdpReply, input);
    IsLogoutConfirmation(input);
    Open<AuthLogin>(input);
    Open<AuthChallenge>(input);
    Open<AuthAnswer>(input);
    Open<AuthResult>(input);
    if (const auto file = Decoded(DecodeUserFile, input);
        file && !Decoded(DecodeUserFile, Encoded(EncodeUserFile, *file)))
        std::abort();
    return 0;
}
