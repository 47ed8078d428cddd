#include "console/shell/result.h"

#include <string_view>
#include <utility>

namespace quorvane::console {
namespace {

constexpr std::pair<Result, std::string_view> kErrorStrings[] = {
    {Result::BadObjectTable, "Incorrect global property."},
    {Result::NoFreeId, "The object store is full."},
    {Result::InvalidAddress, "Invalid IP address."},
    {Result::InvalidMask, "You must specify correct IP address mask. "},
    {Result::NoName, "This object has no name."},
    {Result::InvalidName, "The object name is invalid."},
    {Result::StoreUnreadable, "The object store cannot be read."},
    {Result::StoreNotWritten, "The object store cannot be written. The change was not saved."},
    {Result::RecordTooLarge, "The object is too large to be stored: its data exceed 65535 bytes."},
    {Result::InvalidValue, "A text that holds a line break cannot be stored."},
};

}  // namespace

std::string LoadErrorString(Result result) {
    for (const auto& [code, text] : kErrorStrings)
        if (code == result) return std::string(text);
    return "Unknown error";
}

}  // namespace quorvane::console
