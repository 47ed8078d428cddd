#include "agent/console/command_interpreter.h"

#include <algorithm>
#include <cctype>

#include <fmt/printf.h>

#include "agent/console/print_filter.h"
#include "agent/core/debug_text.h"
#include "common/trace.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kAuthorise = "-!";
constexpr std::string_view kRule = "- -  -   -    -     -    -   -  - -";
constexpr uint32_t kNoFacility = UINT32_MAX;

struct HelpLine {
    std::string_view text;
    bool remote_only = false;
};

constexpr HelpLine kHelp[] = {
    {"-h ............. Display this Help text"},
    {"-!<Password> ... Switch ON  the Debug_Printing_Mode"},
    {"-!<Anything> ... Switch OFF the Debug_Printing_Mode"},
    {"-a ............. Display the Internet address of the Quorvane Agent"},
    {"-l ............. Display the list of Manager communication sessions"},
    {"-n ............. Display names of all the Quorvane driver settings"},
    {"-r ............. Toggle printing ARP frames debug information"},
    {"-z ............. Dispay diagnostic error's service sending Alert's"},
    {"         1 ..... OFF/ON  diagnostic error's service sending Alert's"},
    {"         2 ..... Window Alert / Window AGENT "},
    {"         T/t******** .....Time wait run client if error"},
    {"-v ............. Toggle VerboseFlag"},
    {"-b<number>...... Break session with Manager #<number>", true},
    {"-f<Drivr_Nmb> .. Get the additional info on Debug_Print filtering"},
    {"-s<Drivr_Nmb> .. Get the current state of QuorvaneDriver <Drivr_Nmb>"},
    {"-m<hexa-value> . Set the given <value> as the Debug_Print_Mask"},
    {"-d[<hexa-value>] Display [Set] Debug_Print_Mask and other Info"},
};

// Returns the new value.
bool Toggle(std::atomic<bool>& flag) {
    return flag = !flag;
}

// Takes a facility's number off the arguments and shows the heading that goes with it.
uint32_t TakeFacility(std::string_view& arguments, std::string_view named_heading, std::string_view heading) {
    const uint32_t number = TakeLeadingNumber(arguments, kDecimal).value_or(kNoFacility);
    Show(number <= kLastFacility ? fmt::sprintf(named_heading, GetFacilityNameString(static_cast<uint16_t>(number)))
                                 : std::string(heading));
    return number;
}

}  // namespace

void CommandInterpreter::StartConsole() {
    const std::lock_guard lock(mutex_);
    saved_mask_ = DebugMask();
    saved_hold_mode_ = PrintHoldMode();
    authorised_ = saved_mask_ != 0;
}

void CommandInterpreter::ExecuteTyped(std::string_view line) {
    const std::lock_guard lock(mutex_);
    remote_ = false;
    ExecuteConsoleCommand(line);
}

RequestRoute CommandInterpreter::DiagnosticRoute() {
    return {Request::DiagnosticCommand, Role::RemoteDiagnostics, Facility::Agent,
            [this](RequestContext& request) { return DiagnosticCommand(request); }};
}

Answer CommandInterpreter::DiagnosticCommand(RequestContext& request) {
    const auto line = DecodeDiagnosticText(request.body);
    if (!line || request.body.size() >= kMaxBodySize) return Reply::IncorrectData;
    std::string output;
    const std::lock_guard lock(mutex_);
    if (SwitchOnRemoteMode(output)) {
        const std::unique_ptr<std::string, void (*)(std::string*)> attached(&output, [](auto*) { CancelRemoteMode(); });
        remote_ = true;
        ExecuteConsoleCommand(*line);
    }
    return {Reply::Ok, EncodeDiagnosticText(output)};
}

void CommandInterpreter::ExecuteConsoleCommand(std::string_view line) {
    if (line.starts_with(kAuthorise)) {
        Authorise(line.substr(kAuthorise.size()));
        line = kAuthorise;  // the key is never shown
    }
    if (!authorised_ && !remote_) return;
    ShowLine("\n            Command: %s", line);
    Show(kRule);
    if (!Run(line == kAuthorise && authorised_ ? "-h" : line)) Show("Wrong command denied, try \"-h\"");
    Show(kRule);
}

void CommandInterpreter::Authorise(std::string_view typed_key) {
    authorised_ = AsText(EncodeKeyBody(typed_key)) == link_.agent.configuration.Get().key;
    SetDebugMask(authorised_ ? saved_mask_ : 0);
    SetPrintHoldMode(authorised_ && saved_hold_mode_);
}

bool CommandInterpreter::Run(std::string_view line) {
    struct Command {
        char letter;
        void (CommandInterpreter::*run)(std::string_view);
        bool remote_only = false;
    };
    static constexpr Command kCommands[] = {
        {'H', &CommandInterpreter::Help},
        {'?', &CommandInterpreter::Help},
        {'A', &CommandInterpreter::Address},
        {'B', &CommandInterpreter::BreakSession, true},
        {'D', &CommandInterpreter::DebugState},
        {'F', &CommandInterpreter::DebugFilter},
        {'L', &CommandInterpreter::Sessions},
        {'M', &CommandInterpreter::OldMaskCommand},
        {'N', &CommandInterpreter::StrategyNames},
        {'R', &CommandInterpreter::ToggleArpTrace},
        {'S', &CommandInterpreter::FacilityState},
        {'V', &CommandInterpreter::ToggleHoldMode},
        {'Z', &CommandInterpreter::AlertPipeSettings},
    };
    if (line.size() < 2 || line[0] != '-') return false;
    const auto command = std::ranges::find(kCommands, std::toupper(static_cast<uint8_t>(line[1])), &Command::letter);
    if (command == std::end(kCommands) || (command->remote_only && !remote_)) return false;
    (this->*command->run)(line.substr(2));
    return true;
}

void CommandInterpreter::Help(std::string_view) {
    for (const HelpLine& line : kHelp) {
        if (remote_ || !line.remote_only) Show(line.text);
    }
    ShowDebugCategories();
}

void CommandInterpreter::Address(std::string_view) {
    ShowAgentAddress(link_.agent);
}

void CommandInterpreter::BreakSession(std::string_view arguments) {
    const uint32_t number = TakeLeadingNumber(arguments, kHexadecimal).value_or(kListenerSlot);
    if (number > kLastManagerSlot) return;
    if (const auto session = link_.sessions.Snapshot()[number]) session->Break();
}

void CommandInterpreter::DebugState(std::string_view arguments) {
    if (const auto mask = TakeLeadingNumber(arguments, kHexadecimal)) {
        saved_mask_ = *mask;
        SetDebugMask(*mask);
    }
    ShowDebugState(link_.agent.state, facilities_);
}

void CommandInterpreter::DebugFilter(std::string_view arguments) {
    const uint32_t number =
        TakeFacility(arguments, "___Debug_Print filtering for %s ___", "_____Debug_Print filtering_____");
    if (number == fmt::underlying(Facility::Agent)) return SetManagerPrintFilter(link_.trace, arguments);
    AskFacility(number, &AgentFacility::SetDebugFilter, arguments);
}

void CommandInterpreter::FacilityState(std::string_view arguments) {
    const uint32_t number =
        TakeFacility(arguments, "___Current state for %s ___", "_____Current State displaying_____");
    AskFacility(number, &AgentFacility::ShowState, arguments);
}

void CommandInterpreter::AskFacility(uint32_t number, bool (AgentFacility::*handler)(std::string_view),
                                     std::string_view arguments) {
    if (number > kLastFacility) {
        return Show(fmt::sprintf("This feature doesn't exist yet; the max available number is %d", kLastFacility));
    }
    AgentFacility* facility = FindFacility(facilities_, static_cast<Facility>(number));
    if (facility == nullptr || !(facility->*handler)(arguments)) {
        Show("Agent doesn't support the Requested_Info for this number");
    }
}

void CommandInterpreter::Sessions(std::string_view) {
    ShowSessions(link_.sessions, link_.agent.clock.Uptime(), check_.TimeToNextCheck());
}

void CommandInterpreter::OldMaskCommand(std::string_view arguments) {
    const uint32_t mask = TakeLeadingNumber(arguments, kHexadecimal).value_or(0);
    if (mask == 0) return;
    ShowLine("Please, use the \"-d%x\" command instead of \"-m%x\",", mask, mask);
    Show("the \"-m<...>\" command won't be supported more in the nearest future");
}

void CommandInterpreter::StrategyNames(std::string_view) {
    ShowStrategyNames(link_.agent.state, facilities_);
}

void CommandInterpreter::ToggleArpTrace(std::string_view) {
    Show(Toggle(link_.agent.state.trace_arp) ? "Print ARP Diagnostic ON" : "Print ARP Diagnostic OFF");
}

void CommandInterpreter::ToggleHoldMode(std::string_view) {
    saved_hold_mode_ = !PrintHoldMode();
    SetPrintHoldMode(saved_hold_mode_);
    ShowDebugState(link_.agent.state, facilities_);
}

void CommandInterpreter::AlertPipeSettings(std::string_view arguments) {
    if (arguments.starts_with('1')) {
        Show(Toggle(pipe_.tracing) ? "Print Service ALERT  Diagnostic ON" : "Print Service ALERT  Diagnostic OFF");
    } else if (arguments.starts_with('2')) {
        Show(Toggle(pipe_.client_console) ? "Service ALERT in window ALERT" : "Service ALERT in window AGENT");
    } else if (arguments.starts_with('t') || arguments.starts_with('T')) {
        arguments.remove_prefix(1);
        if (const auto seconds = TakeLeadingNumber(arguments, kDecimal)) pipe_.restart_delay_seconds = *seconds;
        ShowLine("Time sleep run client = %d seconds ", pipe_.restart_delay_seconds.load());
    }
}

}  // namespace quorvane::agent
