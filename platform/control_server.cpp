#include "platform/control_server.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/object_bytes.h"
#include "platform/socket.h"

namespace quorvane {
namespace {

constexpr size_t kMaxClients = 32;

bool Watch(int poller, int operation, int fd, uint32_t events, void* owner) {
    epoll_event event{.events = events, .data = {.ptr = owner}};
    return epoll_ctl(poller, operation, fd, &event) == 0;
}

bool MustTryLater() {
    return errno == EAGAIN || errno == EINTR;
}

}  // namespace

std::unique_ptr<ControlServer> ControlServer::Listen(ControlHandler& handler, const std::filesystem::path& path) {
    UniqueFd listener = ListenLocal(path);
    if (!listener) return nullptr;
    UniqueFd poller(epoll_create1(EPOLL_CLOEXEC));
    if (!poller || !Watch(poller.Get(), EPOLL_CTL_ADD, listener.Get(), EPOLLIN, nullptr)) return nullptr;
    return std::unique_ptr<ControlServer>(new ControlServer(handler, path, std::move(listener), std::move(poller)));
}

ControlServer::ControlServer(ControlHandler& handler, std::filesystem::path path, UniqueFd listener, UniqueFd poller)
    : handler_(handler), path_(std::move(path)), listener_(std::move(listener)), poller_(std::move(poller)) {}

ControlServer::~ControlServer() {
    RemoveFile(path_);
}

void ControlServer::Serve() {
    std::array<epoll_event, kMaxClients + 1> events;
    const int count = epoll_wait(poller_.Get(), events.data(), events.size(), 0);
    for (int i = 0; i < count; ++i) {
        auto* client = static_cast<Client*>(events[i].data.ptr);
        if (client == nullptr) {
            AcceptClient();
        } else if (!(client->sending ? Send(*client) : Receive(*client))) {
            clients_.remove_if([&](const Client& other) { return &other == client; });
        }
    }
}

void ControlServer::WakeWaiters() {
    clients_.remove_if([&](Client& client) {
        if (!client.awaited || !handler_.HasQueued(*client.awaited)) return false;
        client.awaited.reset();
        return !Answer(client, {ControlStatus::Success, {}});
    });
}

void ControlServer::AcceptClient() {
    UniqueFd socket = Accept(listener_.Get());
    // Any client can clear the rules, so the socket file's mode is not the only guard.
    if (!socket || !PeerIsOwner(socket.Get()) || clients_.size() == kMaxClients) return;
    Client& client = clients_.emplace_back(Client{.socket = std::move(socket)});
    if (!Watch(poller_.Get(), EPOLL_CTL_ADD, client.socket.Get(), EPOLLIN, &client)) clients_.pop_back();
}

bool ControlServer::Receive(Client& client) {
    if (client.awaited) return false;  // it has hung up, or speaks out of turn

    ControlRequestHead head{};
    for (;;) {
        if (client.received >= sizeof head) std::memcpy(&head, client.request.data(), sizeof head);
        if (head.input_length > kMaxControlData || head.output_length > kMaxControlData) return false;
        const size_t wanted = sizeof head + head.input_length;
        if (client.received == wanted) break;
        if (client.request.size() < wanted) client.request.resize(wanted);
        const ssize_t count = recv(client.socket.Get(), &client.request[client.received], wanted - client.received, 0);
        if (count <= 0) return count < 0 && MustTryLater();
        client.received += static_cast<size_t>(count);
    }
    client.received = 0;

    client.awaited = AwaitedQueue(head.code);
    if (client.awaited) return true;
    const ByteView input = ByteView(client.request).subspan(sizeof head, head.input_length);
    return Answer(client, handler_.DeviceControlDispatch(head.code, input, head.output_length));
}

bool ControlServer::Answer(Client& client, const ControlHandler::Reply& reply) {
    const ControlReplyHead head{reply.status, static_cast<uint32_t>(reply.output.size())};
    client.reply.clear();
    for (const ByteView piece : {BytesOf(head), reply.output}) {
        client.reply.insert(client.reply.end(), piece.begin(), piece.end());
    }
    client.sent = 0;
    return Send(client);
}

bool ControlServer::Send(Client& client) {
    const ByteView rest = ByteView(client.reply).subspan(client.sent);
    const ssize_t count = send(client.socket.Get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (count < 0 && !MustTryLater()) return false;
    if (count > 0) client.sent += static_cast<size_t>(count);

    const bool unfinished = client.sent < client.reply.size();
    if (unfinished == std::exchange(client.sending, unfinished)) return true;
    return Watch(poller_.Get(), EPOLL_CTL_MOD, client.socket.Get(), unfinished ? EPOLLOUT : EPOLLIN, &client);
}

}  // namespace quorvane
