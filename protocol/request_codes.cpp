#include "protocol/request_codes.h"

#include "protocol/code_text.h"

namespace quorvane {
namespace {

constexpr std::string_view kUnknown = "???";

constexpr CodeText<Request> kRequestNames[] = {
    {Request::LogIn, "LogIn request"},
    {Request::DiagnosticCommand, "Diagnostic Command"},
    {Request::TurnToCommander, "Turn to \"COMMANDER\""},
    {Request::ClearStatistics, "Clear Statistics"},
    {Request::GetFwCounters, "Get  FW_Counters"},
    {Request::GetStatistics, "Get Statistics"},
    {Request::LoadFwProperties, "Load FW-Properties"},
    {Request::GetActiveSessions, "Get Active Session"},
    {Request::GetConnections, "Get Connections"},
    {Request::ClearNatCounters, "Clear NAT_Counters"},
    {Request::GetNatCounters, "Get NAT_Counters"},
    {Request::ResetCommanderPassword, "Reset Commndr_Passw"},
    {Request::LoadFwFilter, "Load FW-Filter"},
    {Request::LoadTempRules, "Load FW-Temp.Rules"},
    {Request::GetLogs, "Get_LOGs"},
    {Request::ClearLog, "Clear_LOG_file"},
    {Request::DisableFirewall, "Disable FW-Driver"},
    {Request::EnableFirewall, "Enable FW-Driver"},
    {Request::LoadAuthFilter, "Load Authen_Filter"},
    {Request::StopSendAlerts, "Stop_Send_Alerts"},
    {Request::SetCryptionKey, "Set_Cryption_Key"},
    {Request::GetManagersList, "Get_Managers_List"},
    {Request::LoadNatMainSettings, "Load NAT_MainSetting"},
    {Request::LoadNatStatics, "Load NAT_Statics-Set"},
    {Request::LoadNatDynamics, "Load NAT_Dynamics"},
    {Request::LoadNatOneAddresses, "Load NAT_OneAddrs"},
    {Request::AgentAddress, "Manager sent IP agent"},
    {Request::LoadComplexFilter, "Load complex FW_filter"},
    {Request::ChangeCommanderPassword, "Change Command_Pass"},
    {Request::GetPublicKeys, "Public key request"},
    {Request::LoadCryptProperties, "Load crypt. property"},
    {Request::Alert, "(Alert)"},
    {Request::LogOut, "LogOut"},
};

constexpr CodeText<Reply> kReplyTexts[] = {
    {Reply::Ok, ">>--- O'k ---<<"},
    {Reply::PrivilegeTooLow, "Too low Priviledge"},
    {Reply::WrongVersion, "Inproper Version"},
    {Reply::IncorrectData, "Incorrect Data (Len?"},
    {Reply::DecryptionFailed, "Decryption_Failed"},
    {Reply::UnknownCommand, "Unknown_Command"},
    {Reply::DriverAbsent, "Driver absent"},
    {Reply::NeedMore, "Commnd Ok, Need More"},
    {Reply::IncorrectEmblem, "Incorrect emblem"},
    {Reply::BodyTooLong, "Insufficient memory"},
    {Reply::WrongCommanderPassword, "Inproper CommndPassw"},
    {Reply::OnlyOneCommander, "Only One Commander!"},
    {Reply::LackOfResources, "Lack_of_Resources"},
    {Reply::SessionIsActive, "Session_Is_Active"},
    {Reply::NotLastPacket, "Not_last_packet"},
    {Reply::NotEnoughMemory, "Not enough Memory"},
    {Reply::SaveError, "Strategy_Save_Error"},
    {Reply::PropertyIncorrect, "Property_InCorrect"},
    {Reply::LastLog, "The LAST_LOG sent"},
    {Reply::NotLastLog, "Not_last_LOG sent"},
    {Reply::NotLastSession, "Not_last_Session"},
    {Reply::LastSession, "The_LAST_Session"},
    {Reply::NotLastStatistics, "Current Stat_Packet"},
    {Reply::LastStatistics, "The Last Stat_Packet"},
    {Reply::NotLastConnections, "Current Connct_Frame"},
    {Reply::LastConnections, "Last Connct_Frame"},
    {Reply::ComplexFilterLoaded, "Load encrypt+firewall rules complete"},
    {Reply::PublicKeyDigests, "Agent send public key digests"},
    {Reply::CryptPropertiesLoaded, "Load encrypt property complete"},
    {Reply::ComplexFilterError, "Load encrypt+firewall rules error"},
    {Reply::CryptPropertiesError, "Load agent resolution rules error"},
    {Reply::PublicKeysError, "Attempt to send agent publickeys error"},
    {Reply::AuthRulesIncomplete, "Load authentication rules uncomplete"},
    {Reply::AuthRulesError, "Load authentication rules error"},
    {Reply::Alert, "Alert"},
};

}  // namespace

std::string_view RequestName(Request code) {
    return TextOf(kRequestNames, code, kUnknown);
}

std::string_view ReplyText(Reply code) {
    return TextOf(kReplyTexts, code, kUnknown);
}

}  // namespace quorvane
