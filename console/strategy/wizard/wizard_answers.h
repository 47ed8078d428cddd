#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/shell/object_store.h"
#include "protocol/ip.h"

namespace quorvane::console {

// A kind of server that the wizard can open to the Internet.
struct ServerKind {
    std::string_view service;
    uint16_t port;
    std::string_view default_name;
    std::string_view noun;  // in the refusals
    const char* question;
    const char* label;
    const char* summary;
};

inline constexpr ServerKind kServerKinds[] = {
    {"FTP", 21, "Our FTP Server", "FTP server", "Do you want to allow access to your FTP server?", "Your FTP server is",
     "  You FTP server     ( %s )"},
    {"DNS", 53, "Our DNS Server", "Domain Name (DNS) server",
     "Do you want to allow access to your  domain name server (DNS)?", "Your DNS server is",
     "  You DNS server    ( %s )"},
    {"SMTP", 25, "Our Email Server", "Email server", "Do you want to allow access to your Email server?",
     "Your Email server is ", "  You EMAIL server ( %s )"},
    {"HTTP", 80, "Our WWW Server", "Web server", "Do you want to allow access to your WWW server? ",
     "Your  WWW server is", "  You WWW server ( %s )"},
};

struct PublicServer {
    static constexpr size_t kMaxName = 19;

    const ServerKind* kind;
    bool allowed = true;
    std::string address = {};  // as it was typed
    std::string name = std::string(kind->default_name);
};

// What the administrator has told the wizard. The defaults are those of a fresh run.
struct WizardAnswers {
    static constexpr size_t kMaxNetworks = 2;

    // Lists the network in which the address lies, or says why not. The list is sorted by its texts.
    std::optional<std::string> AddNetwork(std::string_view address);

    bool AllowsAnyServer() const;
    // Why the server's address, or its object name, cannot be taken.
    std::optional<std::string> CheckAddress(const PublicServer& server) const;
    std::optional<std::string> CheckName(ObjectStore& store, const PublicServer& server) const;

    std::string strategy_name;
    std::vector<IpNetwork> networks;
    std::array<PublicServer, std::size(kServerKinds)> servers{
        {{&kServerKinds[0]}, {&kServerKinds[1]}, {&kServerKinds[2]}, {&kServerKinds[3]}}};
    bool allows_ping = true;
};

inline constexpr std::string_view kNoNetworkText = "Please specify your network IP address.";

// Exactly four decimal numbers from 0 to 255, which may have leading zeros.
std::optional<uint32_t> ParseIpAddressText(std::string_view text);

// `candidate` if no firewall strategy has that name, else the first free one of "Strateg2" ... "Strate10" ...
std::string ProposeStrategyName(const ObjectStore& store, std::string candidate);

}  // namespace quorvane::console
