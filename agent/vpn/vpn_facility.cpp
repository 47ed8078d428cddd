#include "agent/vpn/vpn_facility.h"

#include <system_error>

#include "agent/core/installed_file.h"
#include "agent/firewall/strategy_files.h"
#include "agent/vpn/crypt_file.h"
#include "platform/files.h"

namespace quorvane::agent {
namespace {

uint32_t ReadOwnVpnAddress() {
    const uint32_t address = ReadCryptFile().value_or(CryptFile()).properties.address;
    PrintDebug(Facility::Vpn,
               address != 0 ? "Own IP address for IPSEC is fined." : "Own IP address for IPSEC is not fined!");
    return address;
}

// As the strategy in force names them.
ReceiveAssociations::TunnelNetworks ReadTunnelNetworks() {
    ReceiveAssociations::TunnelNetworks networks;
    const std::optional<Bytes> file = ReadFile(InstalledFile(kStrategyFile));
    const std::optional<StoredStrategy> strategy = file ? DecodeStrategyFile(*file) : std::nullopt;
    for (const AgentCryptRule& rule : strategy ? strategy->rules : std::vector<AgentCryptRule>()) {
        if ((rule.rule.action & kActionEncrypt) == 0) continue;
        networks[rule.encryption.partner].push_back({rule.rule.source, rule.rule.destination});
    }
    return networks;
}

Answer SendPublicKeys(RequestContext&) {
    const std::optional<CryptFile> file = ReadCryptFile();
    if (!file) return Reply::PublicKeysError;
    CryptProperties keys = file->properties;
    keys.address = 0;
    return {Reply::PublicKeyDigests, EncodePublicKeysReply(keys)};
}

}  // namespace

VpnFacility::VpnFacility(const AgentServices& agent, UdpLink& udp, StrategyInstaller& installer, FirewallHooks& hooks)
    : agent_(agent), udp_(udp), resolver_(agent, udp, installer, keys_) {
    hooks.own_vpn_address = ReadOwnVpnAddress;
    hooks.activation_ended = [this, earlier = std::move(hooks.activation_ended)](bool in_force) {
        earlier(in_force);
        receive_.SetTunnelNetworks(ReadTunnelNetworks());
        resolver_.RequestReload();
    };
}

std::vector<RequestRoute> VpnFacility::Routes() {
    return {{Request::GetPublicKeys, Role::Commander, Facility::Firewall, SendPublicKeys},
            {Request::LoadCryptProperties, Role::Commander, Facility::Firewall,
             std::bind_front(&VpnFacility::LoadCryptProperties, this)}};
}

// The list comes into force with the strategy's activation.
Answer VpnFacility::LoadCryptProperties(RequestContext& request) {
    const std::optional<CryptProperties> properties = DecodeCryptProperties(request.body);
    if (!properties || properties->partners.size() > CryptProperties::kMaxPartners) return Reply::CryptPropertiesError;
    const CryptFile file{static_cast<uint32_t>(agent_.clock.Now()), request.peer, *properties};
    return WriteInstalledFile(kPendingCryptPropertiesFile, EncodeCryptFile(file)) ? Reply::CryptPropertiesLoaded
                                                                                  : Reply::CryptPropertiesError;
}

bool VpnFacility::Start() {
    receive_.SetTunnelNetworks(ReadTunnelNetworks());
    if (!StartProtocol50() || !CRYPT_FrameProcessor()) {
        PrintInfo("        Error launching the CRYPT Frame Processor.");
        return false;
    }
    PrintActivated(Facility::Vpn);
    return true;
}

bool VpnFacility::StartProtocol50() {
    if (!link_.Open()) return Fail("Prot_50-socket is not initialized");
    return StartThread("Error IN_Prot_50_Communication", [this] { link_.IN_Prot_50_Communication(); }) &&
           StartThread("Error OUT_Prot_50_Communication", [this] { link_.OUT_Prot_50_Communication(); });
}

bool VpnFacility::CRYPT_FrameProcessor() {
    if (!keys_.CraInitCrypt()) return Fail("Error CraInitCrypt .");
    if (!pipeline_.Listen() || !resolver_.Listen()) return Fail("No free slot for the VPN's messages.");
    return StartThread("Error CrGetFramesName thread creation.", [this] { pipeline_.CrGetFramesName(); }) &&
           StartThread("Error Cr_FrameEncryption thread creation.", [this] { pipeline_.Cr_FrameEncryption(); }) &&
           StartThread("Error Cr_FrameDecryption thread creation.", [this] { pipeline_.Cr_FrameDecryption(); }) &&
           StartThread("Error Cr_AgentResoluter thread creation.", [this] { resolver_.Cr_AgentResoluter(); });
}

// A thread that cannot go on takes the VPN with it, but not the firewall.
bool VpnFacility::StartThread(std::string_view failure, std::function<void()> work) {
    try {
        threads_.emplace_back([this, work = std::move(work)] {
            try {
                work();
            } catch (const std::exception& error) {
                Fail(error.what());
            }
        });
        return true;
    } catch (const std::system_error&) {
        return Fail(failure);
    }
}

bool VpnFacility::Fail(std::string_view reason) {
    PrintInfo(reason);
    Halt();
    agent_.alerts.QueueAlert({.action = kActionEncrypt, .id = AlertId::VpnFatalError});
    return false;
}

void VpnFacility::Halt() {
    resolver_.Halt();
    pipeline_.Halt();
    link_.Halt();
}

void VpnFacility::Stop() {
    Halt();
    threads_.clear();
}

bool VpnFacility::SetDebugFilter(std::string_view arguments) {
    const VpnTrace::Listing listing = trace_.SetDebugPrintFilter(arguments);
    udp_.trace_received = trace_.received.load();
    udp_.trace_sent = trace_.sent.load();
    if (listing == VpnTrace::Listing::Send) send_.Show();
    if (listing == VpnTrace::Listing::Receive) receive_.Show();
    return true;
}

}  // namespace quorvane::agent
