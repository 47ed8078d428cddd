// Whatever anybody sends to UDP port 1501 or as protocol 50, against an agent with a live tunnel, which must stay up.

#include <cstdlib>

#include "agent/vpn/protocol50_link.h"
#include "tests/agent/vpn/tunnel_end.h"
#include "tests/support/manual_clock.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

class Target {
public:
    Target() {
        a_.Tell(b_);
        b_.Tell(a_);
        for (const uint16_t algorithm : {kAlgorithmRc2, kAlgorithmRc4}) {
            live_.push_back(a_.send.Encipher({{{.algorithm = algorithm, .partner = kSiteB}}, datagram_}).value());
        }
    }

    void Attack(ByteView input) {
        b_.keys.HandleResolution(input);
        b_.receive.Decipher(input, kSiteA);
        if (const std::optional<ByteView> message = agent::MessageIn(input)) b_.receive.Decipher(*message, kSiteA);

        // What a listed partner could put inside an announcement.
        if (const std::optional<PublicKeyMessage> offer = DecodePublicKeyMessage(input)) {
            if (const auto key = crypto::PublicKey::Import(offer->blob)) key->ExportSessionKey(session_key_);
        }
        for (const Bytes& live : live_) AttackAssociation(live, input);
    }

private:
    // No fuzzer guesses the id of an association, but an eavesdropper has it.
    void AttackAssociation(const Bytes& live, ByteView input) {
        if (std::optional<EncipheredFrame> frame = DecodeEncipheredFrame(input)) {
            frame->association = DecodeEncipheredFrame(live)->association;
            b_.receive.Decipher(EncodeEncipheredFrame(*frame).value(), kSiteA);
        }
        if (b_.receive.Decipher(live, kSiteA) != datagram_) std::abort();
    }

    const ManualClock clock_;
    TunnelEnd a_{clock_, SiteA()};
    TunnelEnd b_{clock_, SiteB()};
    const crypto::SessionKey session_key_ = crypto::SessionKey::Generate(crypto::Cipher::Rc4).value();
    // From one end of the tunnel to the other.
    const Bytes datagram_ = ByteWriter()
                                .U8(0x45)
                                .U8(0)
                                .BigU16(28)
                                .Zeros(8)
                                .BigU32(Ipv4(10, 1, 0, 5))
                                .BigU32(Ipv4(10, 2, 0, 5))
                                .PadTo(28)
                                .Take();
    std::vector<Bytes> live_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target target;
    target.Attack({data, size});
    return 0;
}
