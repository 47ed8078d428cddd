#include "agent/log/event_texts.h"

#include <fmt/format.h>

#include "platform/address.h"
#include "protocol/code_text.h"

namespace quorvane::agent {
namespace {

constexpr CodeText<LogId> kEventTexts[] = {
    {LogId::AgentStarted, "Agent Started"},
    {LogId::AgentStopped, "Agent Stopped"},
    {LogId::ConfigReadError, "Ini_File_Read_Err"},
    {LogId::ConfigSaveError, "Ini_File_Save_Err"},
    {LogId::ManagerLogIn, "LogIn   Manager {manager}"},
    {LogId::AlertSent, "Alert Sent"},
    {LogId::FwStrategyLoaded, "Manager {manager} loaded FW strategy '{name}'"},
    {LogId::FwStrategyLoadFailed, "Manager {manager} load FW strategy '{name}' FAILURE"},
    {LogId::TempRuleLoaded, "Manager {manager} loaded temporary rule"},
    {LogId::TempRuleLoadFailed, "Failure while loading temporary rule from {manager}"},
    {LogId::PropertyViolation, "Property Violation"},
    {LogId::FilterViolation, "Filter Violation"},
    {LogId::FrameByAction, "Frame_By_Action"},
    {LogId::FwCountersCleared, "FW_Counters_Cleared"},
    {LogId::SessionStarted, "Session_Started"},
    {LogId::SessionClosed, "Session_Closed"},
    {LogId::SessionReplaced, "Session_Replaced"},
    {LogId::DisablingRuleCreated, "Create_Disabling_Rule"},
    {LogId::DisablingRuleRemoved, "Remove_Disabling_Rule"},
    {LogId::TooManyInvalidPasswords, "TooManyInvalidPasswords"},
    {LogId::TooManyShortSessions, "TooManyShortTCPSessions"},
    {LogId::TrafficTooHigh, "Traffic_Too_High"},
    {LogId::InvalidPassword, "Invalid_Password"},
    {LogId::ShortSession, "Short_TCP_Session"},
    {LogId::LogCleared, "LOGs counter cleared"},
    {LogId::ManagerLogOut, "LogOUT  Manager {manager}"},
    {LogId::FwStrategyActivated, "FW strategy '{name}' Activated"},
    {LogId::FwStrategyActivationFailed, "FW strategy '{name}' activating ERROR"},
    {LogId::FwResumed, "! FW resumes activity !"},
    {LogId::FwSuspended, "FW stoppes activity"},
    {LogId::NewCryptionKey, "New Cryption Key ! ! !"},
    {LogId::TempRuleExpired, "Time expired: temporary rule removed"},
    {LogId::SessionMonitorFailed, "Active sessions monitoring init error"},
    {LogId::BecameCommander, "Manager {manager} becomes COMMANDER"},
    {LogId::CommanderPasswordReset, "Manager {manager} resets Commander_Password"},
    {LogId::CommanderPasswordChanged, "Manager {manager} changes Commander_Password"},
    {LogId::NatStrategyActivated, "NAT strategy '{name}' Activated"},
    {LogId::NatStrategyActivationFailed, "NAT strategy '{name}' activating ERROR"},
    {LogId::NatCountersCleared, "NAT_Counters_Cleared"},
    {LogId::NatStrategyLoaded, "Manager {manager} loaded NAT strategy '{name}'"},
    {LogId::NatStrategyLoadFailed, "Manager {manager} load NAT strategy '{name}' FAILURE"},
    {LogId::NatMapping, "NAT: Mapped adr {source} replaced by {destination}"},
    {LogId::SynActivated, "SYN Activated"},
    {LogId::SynActivationFailed, "SYN activating ERROR"},
    {LogId::SynAttack, "SYN-attack from {source} to {destination}"},
    {LogId::UserRuleActivated, "Authentication User Rule activated"},
    {LogId::UserRuleDisabled, "Authentication User Rule disabled"},
    {LogId::UserInvited, "Authentication User Invitation"},
    {LogId::UserLoggedOff, "Authentication User has logged off"},
};
constexpr std::string_view kMappingFailed = "NAT: '{source}' mapping failed";

constexpr CodeText<AlertId> kAlertTexts[] = {
    {AlertId::RuleNotification, "Notification indicated in rule"},
    {AlertId::ForbiddenTime, "Access is not allowed at this time"},
    {AlertId::Spoofing, "SPOOFING from {source}"},
    {AlertId::ForbiddenWeekday, "Access is not allowed on this day of the week"},
    {AlertId::OutsideTimeFrame, "Activity outside the host's normal time frame"},
    {AlertId::TooManyInvalidPasswords, "Excessive number of invalid passwords"},
    {AlertId::TooManyShortSessions, "Excessive number of short TCP sessions"},
    {AlertId::TrafficLimitExceeded, "Data transfer limitations have been exceeded"},
    {AlertId::SynAttack, "SYN-attack from {source} to {destination}"},
    {AlertId::AuthenticationFailed, "Authentication has failed."},
    {AlertId::UserAuthenticated, "User  has been authenticated"},
    {AlertId::UserLoggedOff, "User  has logged off"},
    {AlertId::VpnFatalError, "Encryption (VPN) agent fatal error."},
    {AlertId::KeyExchangeFromStranger, "Key exchange request from a stranger."},
    {AlertId::WrongVpnId, "Partner uses a wrong VPN Id."},
    {AlertId::IncompatibleCryptoProvider, "Incompatible Cryptography Service Provider on a partner agent."},
};

template <typename Record, typename... More>
std::string Worded(std::string_view text, const Record& record, const More&... more) {
    return fmt::format(fmt::runtime(text), fmt::arg("source", hostadtoa(record.source)),
                       fmt::arg("destination", hostadtoa(record.destination)), more...);
}

}  // namespace

std::string LogEventText(const LogRecord& record) {
    const bool unmapped =
        record.id == LogId::NatMapping && (record.destination == 0 || record.destination == UINT32_MAX);
    return Worded(unmapped ? kMappingFailed : TextOf(kEventTexts, record.id, "UNKNOWN"), record,
                  fmt::arg("manager", hostadtoa(record.manager)), fmt::arg("name", record.name));
}

std::string AlertText(const AlertRecord& alert) {
    return Worded(TextOf(kAlertTexts, alert.id, "Unknown Alert Type"), alert);
}

}  // namespace quorvane::agent
