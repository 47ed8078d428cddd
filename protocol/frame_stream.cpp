#include "protocol/frame_stream.h"

#include <cerrno>

#include "platform/socket.h"
#include "protocol/envelope.h"

namespace quorvane {

IoResult ReceiveFrame(int socket, Bytes& frame, size_t largest_body, Milliseconds limit, const Wakeup* stop) {
    const Deadline deadline(limit);
    frame.resize(MessageHeader::kSize);
    if (const IoResult result = ReceiveExactly(socket, frame, limit, stop); result != IoResult::Done) return result;

    ByteReader in(frame);
    const std::optional<MessageHeader> header = DecodeMessageHeader(in);
    if (!header || header->data_len > largest_body) {
        errno = EMSGSIZE;
        return IoResult::Failed;
    }
    frame.resize(MessageHeader::kSize + header->data_len);
    return ReceiveExactly(socket, std::span(frame).subspan(MessageHeader::kSize), deadline.Left(), stop);
}

}  // namespace quorvane
