#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include "platform/address.h"
#include "platform/unique_fd.h"
#include "protocol/auth_messages.h"

namespace quorvane::auth {

// The client's side of logging in and out. Nothing in it blocks.
class LoginSession : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Granted, Denied, LoggedOut, LogoutFailed, NoResponse, UnknownHost, SendFailed, Abandoned };

    explicit LoginSession(std::string client_key_text, Milliseconds response_limit = std::chrono::seconds(120));
    ~LoginSession() override;

    // Abandons any attempt under way and asks the agent at `host`, an address or a name.
    void SendLoginRequest(const std::string& host, std::string user, AuthRequestKind kind);

    // After Challenged.
    void SendOtpAnswer(const Md5Digest& password);

    // Silently: no signal follows.
    void AbortLogin();

    // The system's error number, after SendFailed.
    int SendError() const { return send_error_; }

signals:
    // Also of the agent's own accord: it invites a user to log in again shortly before access ends.
    void AgentAnswered();
    void Connected(uint32_t address);
    void Challenged(const AuthChallenge& challenge);
    void Finished(Outcome outcome);

private:
    enum class Stage { Idle, AwaitingReply, Connecting, AwaitingChallenge, AwaitingPhrase, AwaitingResult };

    void SendRequestTo(uint32_t agent);
    void OnUdpReply();
    void ConnectToAgent();
    void OnConnected();
    void OnTcpReply();
    void OnTcpError();
    template <typename Body>
    std::optional<Body> TakeFrame();
    void Send(const Message& message);
    void CloseConnection();
    void Finish(Outcome outcome);

    std::string key_;
    std::string user_;
    AuthRequestKind kind_ = AuthRequestKind::Login;
    Stage stage_ = Stage::Idle;
    unsigned attempt_ = 0;  // tells a late name lookup that it is no longer wanted
    int send_error_ = 0;

    uint32_t agent_ = 0;
    UniqueFd datagrams_;
    QSocketNotifier datagram_arrival_{QSocketNotifier::Read};
    QTimer response_timer_;

    std::deque<uint32_t> untried_addresses_;
    uint32_t session_ = 0;
    QTcpSocket* connection_ = nullptr;
    QTimer connect_timer_;
};

}  // namespace quorvane::auth
