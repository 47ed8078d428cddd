#pragma once

#include <memory>
#include <optional>

#include "agent/link/link_context.h"

namespace quorvane::agent {

// A manager's session from its accepted log-in on: reads requests, has them served and answers, until it ends.
class ManagerSession {
public:
    ManagerSession(LinkContext& link, std::shared_ptr<SessionSlot> slot) : link_(link), slot_(std::move(slot)) {}

    void ManagerSessionThread(const MessageHeader& login);

private:
    bool ServeNextFrame();
    bool Serve(const Message& message, const std::string& key);
    bool SendSessionReply(const MessageHeader& request, Reply code, ByteView body, const std::string& key);

    bool ReadHeader(Bytes& frame);
    bool ReadSessionBytes(MutableByteView buffer, std::string_view awaited);
    IoResult WaitSessionReadable();

    void LogSessionEvent(LogId id) const;
    void Announce(std::string_view format) const;
    void CloseSession();

    LinkContext& link_;
    std::shared_ptr<SessionSlot> slot_;
    RequestTable table_;
    bool closed_ = false;
};

}  // namespace quorvane::agent
