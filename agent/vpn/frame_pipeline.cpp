#include "agent/vpn/frame_pipeline.h"

#include "protocol/device_control.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kLongestWait{400};
constexpr uint32_t kFrameCode = fmt::underlying(TlvCode::EncipheredFrame);

// Every exchange is a round trip to another process. With room for only three full-size datagrams, the least that
// the driver expects, those trips would set the tunnel's speed.
constexpr size_t kBatchSize = 12 * kVpnExchangeSize;

}  // namespace

bool FramePipeline::Listen() {
    return link_.Receivers().Register(kFrameCode, [this](ByteView message, Endpoint sender) {
        inbound_.Push({ToBytes(message), sender.address});
    });
}

void FramePipeline::Halt() {
    outbound_.Close();
    inbound_.Close();
    to_driver_.Close();
    deciphered_.Set();
    link_.Receivers().Unregister(kFrameCode);
}

void FramePipeline::CrGetFramesName() {
    DriverQueueWaiter diverted(DriverQueue::VpnFrames);
    ByteWriter input;
    Bytes output(kBatchSize);
    while (to_driver_.IsOpen()) {
        deciphered_.Clear();
        CollectDeciphered(input);
        const std::optional<size_t> returned =
            agent_.driver.NT_DeviceIoControl(kIoctlVpnExchangeFrames, input.View(), output);
        QueueDiverted(ByteView(output).first(returned.value_or(0)));
        if (returned.value_or(0) == 0 && !next_to_driver_) diverted.Wait(kLongestWait, &deciphered_);
    }
}

void FramePipeline::CollectDeciphered(ByteWriter& records) {
    const auto take = [this] { return to_driver_.Pop(Milliseconds::zero()); };
    records.Clear();
    if (!next_to_driver_) next_to_driver_ = take();
    for (; next_to_driver_; next_to_driver_ = take()) {
        if (records.Size() + kVpnFrameHeadSize + next_to_driver_->size() > kBatchSize) return;
        EncodeVpnFrameRecord(records, *next_to_driver_);
        trace_.Frame(trace_.driver, "IOCTL  Frame to driver,  len = %d; t-%d", next_to_driver_->size());
    }
}

void FramePipeline::QueueDiverted(ByteView entries) {
    ByteReader in(entries);
    while (const std::optional<DivertedDatagram> entry = DecodeDivertedDatagram(in)) {
        trace_.Frame(trace_.driver, "IOCTL  Frame from driver, len = %d; t-%d", entry->datagram.size());
        outbound_.Push({entry->descriptor, ToBytes(entry->datagram)});
    }
}

void FramePipeline::Cr_FrameEncryption() {
    while (outbound_.IsOpen()) {
        const std::optional<Outbound> entry = outbound_.Pop(kLongestWait);
        send_.AuditIfDue();
        if (auto message = entry ? send_.Encipher({entry->descriptor, entry->datagram}) : std::nullopt) {
            link_.Prot50InsertToOut(std::move(*message), entry->descriptor.encryption.partner);
        }
    }
}

void FramePipeline::Cr_FrameDecryption() {
    while (inbound_.IsOpen()) {
        const std::optional<Inbound> message = inbound_.Pop(kLongestWait);
        receive_.AuditIfDue();
        if (auto datagram = message ? receive_.Decipher(message->message, message->sender) : std::nullopt) {
            to_driver_.Push(std::move(*datagram));
            deciphered_.Set();
        }
    }
}

}  // namespace quorvane::agent
