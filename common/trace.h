#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/facility.h"
#include "common/handles.h"

// Time-stamped trace lines on standard output. Like that output, the settings belong to the process.
namespace quorvane {

// The named mutex that orders the lines of all processes. A program that sets none prints nothing.
void SetPrintLock(Handle mutex);

// In hold mode a line waits for its turn however long that takes; otherwise it is dropped after a moment.
void SetPrintHoldMode(bool hold);
bool PrintHoldMode();

// Bit n lets category n print. Categories 0 to 5 are the facilities.
void SetDebugMask(uint32_t mask);
uint32_t DebugMask();
bool IsDebugged(Facility facility);

// The output of a diagnostic command: it goes to the manager who gave the command, else to the screen.
constexpr uint16_t kRemoteCategory = 33;

// A text that ends in a carriage return is a status line, which the next line overwrites.
void PrintInfo(std::string_view text);
void PrintDebug(uint16_t category, std::string_view text);
void PrintDebug(Facility facility, std::string_view text);

// Collects kRemoteCategory's lines in `reply` until CancelRemoteMode, as far as they fit into one message with a
// closing NUL. When another command keeps the output for about a second, says so in `reply` and returns false.
bool SwitchOnRemoteMode(std::string& reply);
void CancelRemoteMode();
bool RemoteModeStatus();

// The name of a manager session's role.
std::string NameOfPrivilegeLevel(uint32_t role);

}  // namespace quorvane
