#include "agent/link/alert_delivery.h"

#include <fmt/printf.h>

#include "common/trace.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {

void AlertDelivery::operator()(const AlertRecord& alert) {
    const Message message{
        .header = {.request_id = ++counter_, .sync_code = kAlertFrameCode, .record_id = kAlertFrameCode},
        .body = Encoded(EncodeAlertRecord, alert)};
    const Bytes frame = link_.Seal(message, std::nullopt);
    SendAlertToReceivers(frame);
    SendAlertToManagers(frame);
    pipe_.SendAlertToPipe(alert);
}

void AlertDelivery::SendAlertToReceivers(ByteView frame) {
    const MainSettings settings = link_.agent.configuration.Get();
    for (const AlertReceiver& receiver : settings.alert_receivers) {
        if (receiver.kind != AlertReceiver::kUdpKind) continue;
        if (!udp_.Qv_InsertToOut(frame, {receiver.address, settings.udp_port})) continue;
        PrintDebug(Facility::Agent, "    UDP-Alert sent to " + hostadtoa(receiver.address));
    }
}

void AlertDelivery::SendAlertToManagers(ByteView frame) {
    for (const auto& session : link_.sessions.Snapshot()) {
        if (!session || !RoleAllows(session->role, Role::AlertReceiver) || !session->SendAlert(frame)) continue;
        PrintDebug(Facility::Agent, fmt::sprintf("    TCP-Alert sent to Manager \"%s\"", hostadtoa(session->peer)));
    }
}

}  // namespace quorvane::agent
