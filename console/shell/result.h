#pragma once

#include <cstdint>
#include <string>

namespace quorvane::console {

// How an operation on the console's objects ended.
enum class Result : uint32_t {
    Ok = 0,
    BadObjectTable = 1006,
    InvalidObject = 1014,  // the id is free, or names an object of the wrong type
    BadData = 1016,        // a record is shorter than its layout, or a group has no members
    NotFound = 1017,
    NoFreeId = 1021,
    IdNotInUse = 1022,
    IncompleteRule = 1023,  // a part of a rule or of a NAT assignment is not chosen
    InvalidAddress = 1027,
    AlreadyInGroup = 1028,
    InvalidMask = 1029,
    NameExists = 1046,
    NoName = 1047,
    ForbiddenCharacter = 1048,
    InvalidName = 1049,
    StoreUnreadable = 1050,
    StoreNotWritten = 1051,
    RecordTooLarge = 1052,
    InvalidValue = 1053,   // a setting holds a line break
    DamagedRecord = 1054,  // a record's length or line count is unreadable, or disagrees with its lines
};

// The text to show for a result; "Unknown error" for one that has none of its own.
std::string LoadErrorString(Result result);

// A failure with the words that explain it to the administrator.
struct Refusal {
    Result code;
    std::string text;
};

}  // namespace quorvane::console
