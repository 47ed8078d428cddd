#pragma once

#include <string_view>

#include "console/shell/object_type.h"
#include "console/shell/result.h"
#include "platform/bytes.h"
#include "platform/ini_file.h"

// A record in the store's text: its length, its number of lines, and lines of twenty decimal bytes.

namespace quorvane::console {

inline constexpr size_t kMaxRecordSize = 0xFFFF;

Result ReadRecordLines(const IniFile& file, std::string_view section, RecordTag tag, Bytes& data);
Result WriteRecordLines(IniFile& file, std::string_view section, RecordTag tag, ByteView data);
void DeleteRecordLines(IniFile& file, std::string_view section, RecordTag tag);

}  // namespace quorvane::console
