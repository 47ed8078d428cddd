#include "auth/client/login_session.h"

#include <algorithm>
#include <cerrno>

#include <QHostInfo>
#include <QNetworkProxy>

#include "platform/socket.h"
#include "protocol/record_codec.h"
#include "protocol/request_codes.h"

namespace quorvane::auth {
namespace {

constexpr Milliseconds kConnectLimit{5000};

std::optional<uint32_t> FirstIpv4Address(const QHostInfo& host) {
    for (const QHostAddress& address : host.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toIPv4Address();
    }
    return std::nullopt;
}

}  // namespace

LoginSession::LoginSession(std::string client_key_text, Milliseconds response_limit)
    : key_(std::move(client_key_text)) {
    response_timer_.setSingleShot(true);
    response_timer_.setInterval(response_limit);
    connect_timer_.setSingleShot(true);
    connect_timer_.setInterval(kConnectLimit);
    // The socket stays open after the time-out, so a late reply still starts the log-in.
    connect(&response_timer_, &QTimer::timeout, this, [this] { emit Finished(Outcome::NoResponse); });
    connect(&connect_timer_, &QTimer::timeout, this, &LoginSession::ConnectToAgent);
    connect(&datagram_arrival_, &QSocketNotifier::activated, this, &LoginSession::OnUdpReply);
}

LoginSession::~LoginSession() {
    AbortLogin();
}

void LoginSession::SendLoginRequest(const std::string& host, std::string user, AuthRequestKind kind) {
    AbortLogin();
    user_ = std::move(user);
    kind_ = kind;
    if (const std::optional<uint32_t> address = ParseLenientAddress(host)) return SendRequestTo(*address);

    QHostInfo::lookupHost(QString::fromLatin1(host), this, [this, attempt = attempt_](const QHostInfo& found) {
        if (attempt != attempt_) return;
        if (const std::optional<uint32_t> address = FirstIpv4Address(found)) return SendRequestTo(*address);
        Finish(Outcome::UnknownHost);
    });
}

void LoginSession::SendRequestTo(uint32_t agent) {
    agent_ = agent;
    datagrams_ = OpenUdp();
    const Bytes request = Encoded(EncodeAuthUdpRequest, {.user = user_, .kind = kind_});
    if (!datagrams_ || !SendDatagram(datagrams_.Get(), {agent, kAuthRequestPort}, request)) {
        send_error_ = errno;
        return Finish(Outcome::SendFailed);
    }
    datagram_arrival_.setSocket(datagrams_.Get());
    datagram_arrival_.setEnabled(true);
    stage_ = Stage::AwaitingReply;
    response_timer_.start();
}

void LoginSession::OnUdpReply() {
    Bytes bytes(AuthUdpReply::kSize);
    const std::optional<Datagram> datagram = ReceiveDatagram(datagrams_.Get(), bytes);
    if (!datagram || datagram->sender.address != agent_ || stage_ != Stage::AwaitingReply) return;
    bytes.resize(std::min(datagram->size, bytes.size()));

    if (kind_ == AuthRequestKind::Logout) {
        return Finish(IsLogoutConfirmation(bytes) ? Outcome::LoggedOut : Outcome::LogoutFailed);
    }
    const std::optional<AuthUdpReply> reply = Decoded(DecodeAuthUdpReply, bytes);
    if (!reply) return;
    response_timer_.stop();
    session_ = reply->session;
    untried_addresses_.assign(reply->addresses.begin(), reply->addresses.end());
    std::erase(untried_addresses_, 0);
    emit AgentAnswered();
    ConnectToAgent();
}

void LoginSession::ConnectToAgent() {
    CloseConnection();
    if (untried_addresses_.empty()) return Finish(Outcome::Abandoned);
    const QHostAddress address(untried_addresses_.front());
    untried_addresses_.pop_front();

    stage_ = Stage::Connecting;
    connection_ = new QTcpSocket(this);
    connection_->setProxy(QNetworkProxy::NoProxy);  // the rules open for the address that the agent sees
    connection_->setReadBufferSize(kAuthFrameSize<AuthChallenge>);  // the longest frame; an impostor may send more
    connect(connection_, &QTcpSocket::connected, this, &LoginSession::OnConnected);
    connect(connection_, &QTcpSocket::readyRead, this, &LoginSession::OnTcpReply);
    connect(connection_, &QTcpSocket::errorOccurred, this, &LoginSession::OnTcpError);
    connect_timer_.start();
    connection_->connectToHost(address, kDefaultAgentTcpPort);
}

void LoginSession::OnConnected() {
    connect_timer_.stop();
    stage_ = Stage::AwaitingChallenge;
    Send(ToMessage(AuthOpening()));
    Send(ToMessage(AuthLogin{.user = user_, .session = session_}));
    emit Connected(connection_->peerAddress().toIPv4Address());
}

template <typename Body>
std::optional<Body> LoginSession::TakeFrame() {
    return OpenAuthFrame<Body>(AsBytes(connection_->read(kAuthFrameSize<Body>).toStdString()), key_);
}

void LoginSession::OnTcpReply() {
    const auto arrived = static_cast<size_t>(connection_->bytesAvailable());
    if (stage_ == Stage::AwaitingChallenge && arrived >= kAuthFrameSize<AuthChallenge>) {
        const std::optional<AuthChallenge> challenge = TakeFrame<AuthChallenge>();
        if (!challenge) return Finish(Outcome::Abandoned);
        stage_ = Stage::AwaitingPhrase;
        emit Challenged(*challenge);
    } else if (stage_ == Stage::AwaitingResult && arrived >= kAuthFrameSize<AuthResult>) {
        const std::optional<AuthResult> result = TakeFrame<AuthResult>();
        if (!result || result->access_minutes == 0) return Finish(Outcome::Denied);
        CloseConnection();
        stage_ = Stage::AwaitingReply;  // to the agent's invitation
        emit Finished(Outcome::Granted);
    }
}

void LoginSession::OnTcpError() {
    if (stage_ == Stage::Connecting) return ConnectToAgent();
    Finish(Outcome::Abandoned);
}

void LoginSession::SendOtpAnswer(const Md5Digest& password) {
    if (stage_ != Stage::AwaitingPhrase) return;
    stage_ = Stage::AwaitingResult;
    Send(ToMessage(AuthAnswer{password}));
}

void LoginSession::Send(const Message& message) {
    const Bytes frame = SealAuthFrame(message, key_);
    connection_->write(AsText(frame).data(), std::ssize(frame));
}

void LoginSession::CloseConnection() {
    connect_timer_.stop();
    if (connection_ == nullptr) return;
    connection_->disconnect(this);
    connection_->abort();
    std::exchange(connection_, nullptr)->deleteLater();  // one of its own signals may have led here
}

void LoginSession::AbortLogin() {
    ++attempt_;
    stage_ = Stage::Idle;
    response_timer_.stop();
    CloseConnection();
    datagram_arrival_.setEnabled(false);
    datagrams_.Reset();
}

void LoginSession::Finish(Outcome outcome) {
    AbortLogin();
    emit Finished(outcome);
}

}  // namespace quorvane::auth
