#pragma once

#include <filesystem>
#include <list>
#include <memory>

#include "platform/control_channel.h"

namespace quorvane {

// What stands behind the control device.
class ControlHandler {
public:
    virtual ~ControlHandler() = default;

    struct Reply {
        ControlStatus status;
        ByteView output;  // valid until the next request
    };
    virtual Reply DeviceControlDispatch(uint32_t code, ByteView input, size_t output_length) = 0;
    virtual bool HasQueued(DriverQueue queue) const = 0;
};

// The driver's end of the control device. It never waits for a client, so none can hold up the frames.
class ControlServer {
public:
    static std::unique_ptr<ControlServer> Listen(ControlHandler& handler,
                                                 const std::filesystem::path& path = ControlSocketPath());
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;
    ~ControlServer();

    // Readable when Serve has something to do.
    int Fd() const { return poller_.Get(); }
    void Serve();

    // To be called whenever a queue may have filled.
    void WakeWaiters();

private:
    struct Client {
        UniqueFd socket;
        Bytes request;  // keeps its largest size; `received` bytes of it count
        size_t received = 0;
        Bytes reply;
        size_t sent = 0;
        bool sending = false;  // the socket is watched for room, not for input
        std::optional<DriverQueue> awaited;
    };

    ControlServer(ControlHandler& handler, std::filesystem::path path, UniqueFd listener, UniqueFd poller);
    void AcceptClient();

    // False when the client is to be dropped.
    bool Receive(Client& client);
    bool Answer(Client& client, const ControlHandler::Reply& reply);
    bool Send(Client& client);

    ControlHandler& handler_;
    std::filesystem::path path_;
    UniqueFd listener_;
    UniqueFd poller_;
    std::list<Client> clients_;
};

}  // namespace quorvane
