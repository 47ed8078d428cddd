#include "tests/support/agent/agent_rig.h"

#include <algorithm>
#include <stdexcept>

#include "common/install_directory.h"
#include "common/trace.h"
#include "platform/installation.h"

namespace quorvane::test {
namespace {

std::time_t StartTime() {
    std::tm local{.tm_hour = 9, .tm_mday = 31, .tm_mon = 0, .tm_year = 101, .tm_isdst = -1};
    return std::mktime(&local);
}

template <typename Record>
std::vector<int> Numbers(const std::vector<Record>& records) {
    std::vector<int> ids;
    for (const Record& record : records) ids.push_back(static_cast<int>(record.id));
    return ids;
}

}  // namespace

AgentRig::AgentRig(FacilityMask facilities) : clock(StartTime()), driver(facilities) {
    driver.Listen();
    std::filesystem::create_directories(ProgramDir());
    if (!ProductKey().Set(kInstallPathValue, ProgramDir().string()) || !log.StartEventLog() ||
        !device.OpenQuorvaneDriver()) {
        throw std::runtime_error("cannot set up the agent's surroundings");
    }
    state.active_facilities = facilities;
    // As if the agent held its ports.
    state.manager_port = kDefaultAgentTcpPort;
    state.udp_port = kDefaultAgentUdpPort;
    alerts.StartAlertSender([this](const AlertRecord& alert) {
        const std::lock_guard lock(mutex_);
        raised_.push_back(alert);
        delivered_.notify_all();
    });
}

std::vector<Response> AgentRig::Collect(agent::AgentFacility& facility, Request code, ByteView body,
                                        std::optional<uint16_t> id) {
    std::vector<Response> replies;
    const auto send = [&](Reply reply, ByteView reply_body) {
        replies.push_back({reply, ToBytes(reply_body)});
        return true;
    };
    agent::RequestContext request{
        .code = code, .id = id ? *id : next_id_++, .body = body, .peer = kManager, .table = table_, .send = send};
    for (const agent::RequestRoute& route : facility.Routes()) {
        if (route.code != code) continue;
        const agent::Answer answer = route.handler(request);
        if (answer.code) send(*answer.code, answer.body);
    }
    return replies;
}

Response AgentRig::Ask(agent::AgentFacility& facility, Request code, ByteView body, std::optional<uint16_t> id) {
    return Collect(facility, code, body, id).at(0);
}

std::vector<int> AgentRig::AskInParts(agent::AgentFacility& facility, Request code, const std::vector<Bytes>& bodies) {
    const uint16_t id = next_id_++;
    std::vector<int> codes;
    for (const Bytes& body : bodies) codes.push_back(static_cast<int>(Ask(facility, code, body, id).code));
    return codes;
}

std::vector<AlertRecord> AgentRig::TakeAlerts() {
    // Alerts are delivered in order, so all earlier ones are there once this mark is. A facility may raise more
    // right behind it: those wait for the next call.
    const uint32_t mark = ++last_mark_;
    while (!alerts.QueueAlert({.source = mark})) std::this_thread::yield();
    const auto is_mark = [mark](const AlertRecord& alert) { return alert.id == AlertId::None && alert.source == mark; };
    std::unique_lock lock(mutex_);
    delivered_.wait(lock, [&] { return std::ranges::any_of(raised_, is_mark); });
    const auto end = std::ranges::find_if(raised_, is_mark);
    std::vector<AlertRecord> taken(raised_.begin(), end);
    raised_.erase(raised_.begin(), end + 1);
    return taken;
}

std::vector<LogRecord> AgentRig::TakeLog() {
    log.FlushLog();
    agent::LogExcerpt excerpt = log.ReadOldest(log.GetLogSizes().held).value();
    log.Remove(excerpt);
    std::erase_if(excerpt.records, [](const LogRecord& record) { return record.id == LogId::AlertSent; });
    return excerpt.records;
}

std::vector<int> AgentRig::TakeAlertIds() {
    return Numbers(TakeAlerts());
}

std::vector<int> AgentRig::TakeLogIds() {
    return Numbers(TakeLog());
}

std::string AgentRig::Printed(const std::function<void()>& command) {
    std::string text;
    SwitchOnRemoteMode(text);
    command();
    CancelRemoteMode();
    return text;
}

}  // namespace quorvane::test
