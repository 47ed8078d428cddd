#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QHostInfo>
#include <QObject>

namespace quorvane::console {

// An entry of the host, protocol or service database.
struct LookupEntry {
    std::string name;
    uint32_t number = 0;  // the first IPv4 address, the protocol number or the port
};

// One lookup that runs while the windows go on. Its answer comes from the event loop, never from the constructor, and
// may destroy the request. Destroying the request earlier cancels it.
class CDBRequest : public QObject {
    Q_OBJECT

public:
    enum class Kind { Host, Protocol, Service };
    using Answer = std::function<void(const std::optional<LookupEntry>& entry)>;

    CDBRequest(Kind kind, const std::string& name, Answer answer);
    CDBRequest(Kind kind, uint32_t number, Answer answer);
    ~CDBRequest() override;

private slots:
    void HostFound(const QHostInfo& host);

private:
    void AskNameService(const QString& text, bool needs_name);
    void Deliver(std::optional<LookupEntry> entry);

    Answer answer_;
    QString asked_;
    bool needs_name_ = false;
    std::optional<int> host_lookup_;
};

// What the system's service database calls a port of this protocol, or of any if none is given or known.
std::optional<std::string> FindServiceName(uint16_t port, std::optional<uint16_t> protocol = {});
std::optional<uint16_t> FindServicePort(const std::string& name);

// What to tell the administrator of a lookup for the object `name` that found nothing.
std::string LookupErrorText(CDBRequest::Kind kind, std::string_view name);

enum class HostText { Empty, NewAddress, SameAddress, LookingUp };

// Reads "10.1.2.3", "10.1.2.3 (mail)" or "mail". An address is stored at once; a name starts a lookup in `slot`, which
// cancels any that was there.
HostText ParseHostAddress(std::string_view text, uint32_t& address, std::unique_ptr<CDBRequest>& slot,
                          CDBRequest::Answer answer);

// "10.1.2.3 (mail)", or the address alone for an empty name.
std::string FormatAddressWithName(uint32_t address, std::string_view name);

}  // namespace quorvane::console
