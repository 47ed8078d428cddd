#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

constexpr uint16_t kDefaultAgentTcpPort = 1500;
constexpr uint16_t kDefaultAgentUdpPort = 1501;

// What a manager asks of an agent: the `RecordID` of a frame.
enum class Request : uint16_t {
    LogIn = 1,
    DiagnosticCommand = 2,
    TurnToCommander = 3,
    ClearStatistics = 5,
    GetFwCounters = 6,
    GetStatistics = 7,
    LoadFwProperties = 8,
    GetActiveSessions = 9,
    GetConnections = 10,
    ClearNatCounters = 13,
    GetNatCounters = 14,
    ResetCommanderPassword = 15,
    LoadFwFilter = 17,
    LoadTempRules = 20,
    GetLogs = 24,
    ClearLog = 25,
    DisableFirewall = 26,
    EnableFirewall = 28,
    LoadAuthFilter = 29,
    StopSendAlerts = 31,
    SetCryptionKey = 32,
    GetManagersList = 33,
    LoadNatMainSettings = 34,
    LoadNatStatics = 35,
    LoadNatDynamics = 36,
    LoadNatOneAddresses = 37,
    AgentAddress = 38,
    LoadComplexFilter = 39,
    ChangeCommanderPassword = 47,
    GetPublicKeys = 50,
    LoadCryptProperties = 53,
    Alert = 0xFC00,  // from agent to manager only
    LogOut = 0xFED1,
};

// How the agent answers: the `SyncCode` of a reply.
enum class Reply : uint16_t {
    Ok = 0,
    PrivilegeTooLow = 1,
    WrongVersion = 2,
    IncorrectData = 3,
    DecryptionFailed = 4,
    UnknownCommand = 5,
    DriverAbsent = 6,
    NeedMore = 10,
    IncorrectEmblem = 11,
    BodyTooLong = 12,
    UnsupportedAlgorithms = 14,
    WrongCommanderPassword = 19,
    OnlyOneCommander = 20,
    LackOfResources = 21,
    SessionIsActive = 22,
    NotLastPacket = 23,
    NotEnoughMemory = 24,
    SaveError = 25,
    PropertyIncorrect = 26,
    LogReadError = 30,
    LastLog = 31,
    NotLastLog = 32,
    NotLastSession = 34,
    LastSession = 35,
    NotLastStatistics = 37,
    LastStatistics = 38,
    NotLastConnections = 40,
    LastConnections = 41,
    ComplexFilterLoaded = 42,
    PublicKeyDigests = 44,
    CryptPropertiesLoaded = 45,
    ComplexFilterError = 70,
    CryptPropertiesError = 71,
    PublicKeysError = 72,
    AuthRulesIncomplete = 90,
    AuthRulesError = 91,
    Alert = 0xFC00,
};

// The names under which traces show the codes; "???" for a code that has none.
std::string_view RequestName(Request code);
std::string_view ReplyText(Reply code);

// The requests that a console repeats for as long as it watches an agent.
constexpr bool IsPolledRequest(Request code) {
    return code == Request::GetFwCounters || code == Request::GetActiveSessions || code == Request::GetConnections ||
           code == Request::GetNatCounters;
}

}  // namespace quorvane
