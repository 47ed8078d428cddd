#include "agent/core/main_configuration.h"

#include <cerrno>

#include <fmt/printf.h>

#include "common/trace.h"
#include "protocol/record_codec.h"
#include "protocol/session_bodies.h"

namespace quorvane::agent {
namespace {

enum MainField {
    kSerializerWord,
    kFirstFixedWord,
    kReceiverCount = kFirstFixedWord + 4,
    kReceivers,
    kKey,
    kFixedShort,
    kTcpPort,
    kUdpPort,
    kCommanderPassword,
    kFieldCount,
};

constexpr uint32_t kFixedWords[] = {305419896, 2596069104, 2844222787, 554692043};
constexpr uint16_t kFixedShortValue = 12345;

// Each mask undoes itself. They keep the secrets from a glance and no more: the file's mode protects them.
Bytes Negated(Bytes bytes) {
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(-byte);
    return bytes;
}

Bytes Complemented(Bytes bytes) {
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(~byte);
    return bytes;
}

Bytes ShortField(size_t value) {
    return ByteWriter().U16(static_cast<uint16_t>(value)).Take();
}

}  // namespace

const ConfigLayout& MainConfigLayout() {
    static const ConfigLayout layout{.name = "QuorSyst.ini",
                                     .temporary_name = "QuorSyst.s$i",
                                     .field_sizes = {4, 4, 4, 4, 4, 2, AlertReceiver::kMaxCount * AlertReceiver::kSize,
                                                     kKeyBodySize, 2, 2, 2, kPasswordBodySize},
                                     .record_sizes = {0}};
    return layout;
}

ConfigContents EncodeMainSettings(const MainSettings& settings) {
    std::vector<Bytes> fields(kFieldCount);
    for (size_t i = 0; i < std::size(kFixedWords); ++i) {
        fields[kFirstFixedWord + i] = ByteWriter().U32(kFixedWords[i]).Take();
    }
    ByteWriter receivers;
    EncodeFixedTable(receivers, settings.alert_receivers, AlertReceiver::kMaxCount, EncodeAlertReceiver);
    fields[kReceiverCount] = ShortField(std::min(settings.alert_receivers.size(), AlertReceiver::kMaxCount));
    fields[kReceivers] = receivers.Take();
    fields[kKey] = Negated(EncodeKeyBody(settings.key));
    fields[kFixedShort] = ShortField(kFixedShortValue);
    fields[kTcpPort] = ShortField(settings.tcp_port);
    fields[kUdpPort] = ShortField(settings.udp_port);
    fields[kCommanderPassword] = Complemented(EncodePasswordBody(settings.commander_password));
    return {.fields = std::move(fields)};
}

std::optional<MainSettings> DecodeMainSettings(const ConfigContents& contents) {
    const std::vector<Bytes>& fields = contents.fields;
    ByteReader receivers(fields[kReceivers]);
    MainSettings settings{.key = *DecodeKeyBody(Negated(fields[kKey])),
                          .commander_password = *DecodePasswordBody(Complemented(fields[kCommanderPassword])),
                          .tcp_port = ByteReader(fields[kTcpPort]).U16(),
                          .udp_port = ByteReader(fields[kUdpPort]).U16(),
                          .alert_receivers = DecodeFixedTable(receivers, ByteReader(fields[kReceiverCount]).U16(),
                                                              AlertReceiver::kMaxCount, DecodeAlertReceiver)};
    return IfWhole(receivers, std::move(settings));
}

MainConfiguration::MainConfiguration(EventLog& log, std::string_view default_key)
    : file_(MainConfigLayout(), log), settings_{.key = *DecodeKeyBody(EncodeKeyBody(default_key))} {}

MainSettings MainConfiguration::Get() const {
    const std::lock_guard lock(mutex_);
    return settings_;
}

void MainConfiguration::Change(const Edit& edit) {
    const std::scoped_lock lock(change_mutex_, mutex_);
    edit(settings_);
}

bool MainConfiguration::ChangeAndSave(const Edit& edit) {
    const std::lock_guard change(change_mutex_);
    MainSettings changed = Get();
    edit(changed);
    if (!file_.WriteConfigFile([&] { return EncodeMainSettings(changed); })) return false;
    const std::lock_guard lock(mutex_);
    settings_ = std::move(changed);
    return true;
}

bool MainConfiguration::SaveMainConfiguration() {
    return ChangeAndSave([](MainSettings&) {});
}

bool MainConfiguration::ReadMainConfiguration() {
    const bool read = file_.ReadConfigFile([this](const ConfigContents& contents) {
        const auto saved = DecodeMainSettings(contents);
        if (saved) Change([&](MainSettings& settings) { settings = *saved; });
        return saved.has_value();
    });
    if (read || file_.Missing()) return true;
    PrintInfo(fmt::sprintf("Function failed with IO-error code=%d\n", errno));
    return false;
}

}  // namespace quorvane::agent
