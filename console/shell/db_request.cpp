#include "console/shell/db_request.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <array>
#include <utility>

#include <QTimer>
#include <fmt/printf.h>

#include "platform/address.h"

namespace quorvane::console {
namespace {

constexpr size_t kEntryBufferSize = 4096;

// The two local databases answer at once. `read` is one of their reentrant functions, and `key` its first arguments.
template <typename Entry, typename Read, typename... Key>
std::optional<LookupEntry> ReadDatabase(Read read, Key... key) {
    Entry entry{};
    Entry* found = nullptr;
    std::array<char, kEntryBufferSize> buffer{};
    if (read(key..., &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    if constexpr (std::is_same_v<Entry, servent>) {
        return LookupEntry{entry.s_name, ntohs(static_cast<uint16_t>(entry.s_port))};
    } else {
        return LookupEntry{entry.p_name, static_cast<uint32_t>(entry.p_proto)};
    }
}

bool IsHostAddress(uint32_t address) {
    return address != INADDR_ANY && address != INADDR_BROADCAST;
}

std::optional<LookupEntry> FirstIpv4Entry(const QHostInfo& host) {
    for (const QHostAddress& address : host.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && IsHostAddress(address.toIPv4Address()))
            return LookupEntry{host.hostName().toLatin1().toStdString(), address.toIPv4Address()};
    }
    return std::nullopt;
}

}  // namespace

CDBRequest::CDBRequest(Kind kind, const std::string& name, Answer answer) : answer_(std::move(answer)) {
    switch (kind) {
        case Kind::Host: AskNameService(QString::fromLatin1(name.c_str()), false); break;
        case Kind::Protocol: Deliver(ReadDatabase<protoent>(getprotobyname_r, name.c_str())); break;
        case Kind::Service: Deliver(ReadDatabase<servent>(getservbyname_r, name.c_str(), nullptr)); break;
    }
}

CDBRequest::CDBRequest(Kind kind, uint32_t number, Answer answer) : answer_(std::move(answer)) {
    switch (kind) {
        case Kind::Host: AskNameService(QHostAddress(number).toString(), true); break;
        case Kind::Protocol: Deliver(ReadDatabase<protoent>(getprotobynumber_r, static_cast<int>(number))); break;
        case Kind::Service:
            Deliver(ReadDatabase<servent>(getservbyport_r, htons(static_cast<uint16_t>(number)), nullptr));
            break;
    }
}

CDBRequest::~CDBRequest() {
    if (host_lookup_) QHostInfo::abortHostLookup(*host_lookup_);
}

// A named slot, not a functor: Qt forgets to free a functor whose lookup is cancelled.
void CDBRequest::AskNameService(const QString& text, bool needs_name) {
    asked_ = text;
    needs_name_ = needs_name;
    host_lookup_ = QHostInfo::lookupHost(text, this, SLOT(HostFound(QHostInfo)));
}

void CDBRequest::HostFound(const QHostInfo& host) {
    host_lookup_.reset();
    // An address without a name is answered with itself.
    Deliver(needs_name_ && host.hostName() == asked_ ? std::nullopt : FirstIpv4Entry(host));
}

void CDBRequest::Deliver(std::optional<LookupEntry> entry) {
    // The queued call holds the answer, which may therefore destroy this request.
    QTimer::singleShot(0, this, [answer = std::move(answer_), entry = std::move(entry)] { answer(entry); });
}

std::optional<std::string> FindServiceName(uint16_t port, std::optional<uint16_t> protocol) {
    const auto known = protocol ? ReadDatabase<protoent>(getprotobynumber_r, *protocol) : std::nullopt;
    const auto service = ReadDatabase<servent>(getservbyport_r, htons(port), known ? known->name.c_str() : nullptr);
    return service ? std::optional(service->name) : std::nullopt;
}

std::optional<uint16_t> FindServicePort(const std::string& name) {
    const auto service = ReadDatabase<servent>(getservbyname_r, name.c_str(), nullptr);
    return service ? std::optional(static_cast<uint16_t>(service->number)) : std::nullopt;
}

std::string LookupErrorText(CDBRequest::Kind kind, std::string_view name) {
    if (kind == CDBRequest::Kind::Host) return fmt::sprintf("Unknouwn IP name. Cannot locate host  \" %s \".", name);
    return fmt::sprintf("Cannot initiate %s search for object \"%s\", error %d: %s",
                        kind == CDBRequest::Kind::Protocol ? "protocol" : "service", name, NO_DATA, "No such entry");
}

HostText ParseHostAddress(std::string_view text, uint32_t& address, std::unique_ptr<CDBRequest>& slot,
                          CDBRequest::Answer answer) {
    slot.reset();
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const std::string host(text.substr(0, text.find_first_of(" (")));
    if (host.empty()) return HostText::Empty;
    if (const std::optional<uint32_t> typed = ParseLenientAddress(host); typed && IsHostAddress(*typed))
        return std::exchange(address, *typed) == *typed ? HostText::SameAddress : HostText::NewAddress;
    slot = std::make_unique<CDBRequest>(CDBRequest::Kind::Host, host, std::move(answer));
    return HostText::LookingUp;
}

std::string FormatAddressWithName(uint32_t address, std::string_view name) {
    return name.empty() ? hostadtoa(address) : fmt::format("{} ({})", hostadtoa(address), name);
}

}  // namespace quorvane::console
