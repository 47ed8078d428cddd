#include "agent/link/session_trace.h"

#include <fmt/printf.h>

#include "common/trace.h"

namespace quorvane::agent {
namespace {

std::string DetailedName(Request code, ByteView body) {
    if (code == Request::LoadFwProperties && !body.empty()) {
        return fmt::sprintf("Load FW-Property-%d", ByteReader(body).U16());
    }
    if (const auto count = DecodeCountBody(body); count && code == Request::GetLogs) {
        return *count == 0 ? "Get_All_LOGs" : fmt::sprintf("Get %d LOGs", *count);
    }
    return std::string(RequestName(code));
}

}  // namespace

void SessionTrace::TraceRequest(const Message& request, size_t slot) const {
    if (!IsDebugged(Facility::Agent) || !printed[slot]) return;
    const MessageHeader& header = request.header;
    const Request code{header.record_id};
    const std::string sender = slot == kListenerSlot ? "         " : fmt::sprintf("Manager-%d", slot);
    const bool status_line = IsPolledRequest(code) && !polls_printed[slot];
    PrintDebug(Facility::Agent, fmt::sprintf("   %s: Nm=%02x Len=%4u Comnd=%04x %s%s", sender,
                                             static_cast<uint8_t>(header.request_id), header.data_len, header.record_id,
                                             DetailedName(code, request.body), status_line ? "\r" : ""));
}

void SessionTrace::PrintReply(const Message& reply, size_t slot) const {
    if (!IsDebugged(Facility::Agent) || !printed[slot]) return;
    if (IsPolledRequest(Request{reply.header.record_id}) && !polls_printed[slot]) return;
    PrintDebug(Facility::Agent, fmt::sprintf("to Manager-%d        Len=%4u Reply=%4x %s", slot, reply.body.size(),
                                             reply.header.sync_code, ReplyText(Reply{reply.header.sync_code})));
}

}  // namespace quorvane::agent
