#include "console/shell/record_lines.h"

#include <algorithm>
#include <array>
#include <map>

#include <fmt/format.h>

namespace quorvane::console {
namespace {

constexpr size_t kBytesPerLine = 20;

struct RecordKeys {
    std::string length;
    std::string line_count;
    std::string line_prefix;

    std::string Line(size_t number) const { return line_prefix + std::to_string(number); }
};

RecordKeys KeysOf(RecordTag tag) {
    if (tag == RecordTag::SpoofingNetworks)
        return {"SPOOFING_NETWORKS_BUFFER_LEN", "SPOOFING_NETWORKS_LINES_NUMBER", "SPOOFING_CHECKED_NETWORKS_"};
    static const std::map<RecordTag, std::string> kNames = {
        {RecordTag::Filter, "FDesc0"},
        {RecordTag::Agent, "ADesc0"},
        {RecordTag::Host, "HDesc0"},
        {RecordTag::Range, "RDesc0"},
        {RecordTag::Network, "NWDesc0"},
        {RecordTag::Group, "GDesc0"},
        {RecordTag::Service, "SDesc0"},
        {RecordTag::ObjectTable, "SGDBDesc0"},
        {RecordTag::Notes, "SNtDBDesc0"},
        {RecordTag::Properties, "SAPDesc0"},
        {RecordTag::NatStrategy, "NatDescr0"},
        {RecordTag::VpnPartners, "hconnect0"},
        {RecordTag::User, " 0"},  // existing stores know the user record by this name
    };
    const std::string& name = kNames.at(tag);
    return {"BufferLen" + name, "DataStrNumb" + name, "Data" + name};
}

// Every run of digits is a number, of which the low eight bits count.
void AppendLineValues(std::string_view line, Bytes& data) {
    bool in_number = false;
    for (const char character : line) {
        const bool is_digit = character >= '0' && character <= '9';
        if (is_digit && !in_number) data.push_back(0);
        if (is_digit) data.back() = static_cast<uint8_t>(data.back() * 10 + (character - '0'));
        in_number = is_digit;
    }
}

size_t ReadCount(const IniFile& file, std::string_view section, const std::string& key) {
    return std::clamp<int64_t>(file.GetInt(section, key, 0), 0, kMaxRecordSize);
}

}  // namespace

Result ReadRecordLines(const IniFile& file, std::string_view section, RecordTag tag, Bytes& data) {
    const RecordKeys keys = KeysOf(tag);
    const size_t length = ReadCount(file, section, keys.length);
    const size_t line_count = ReadCount(file, section, keys.line_count);
    if (length == 0 || line_count == 0) return Result::NotFound;

    Bytes values;
    for (size_t line = 0; line < line_count && values.size() < length; ++line)
        AppendLineValues(file.Get(section, keys.Line(line)).value_or(""), values);
    if (values.size() < length) return Result::BadData;
    values.resize(length);
    data = std::move(values);
    return Result::Ok;
}

Result WriteRecordLines(IniFile& file, std::string_view section, RecordTag tag, ByteView data) {
    if (data.empty()) return Result::BadData;
    if (data.size() > kMaxRecordSize) return Result::RecordTooLarge;
    DeleteRecordLines(file, section, tag);

    const RecordKeys keys = KeysOf(tag);
    const size_t line_count = (data.size() + kBytesPerLine - 1) / kBytesPerLine;
    file.Set(section, keys.length, std::to_string(data.size()));
    file.Set(section, keys.line_count, std::to_string(line_count));
    for (size_t line = 0; line < line_count; ++line) {
        const ByteView rest = data.subspan(line * kBytesPerLine);
        std::array<unsigned, kBytesPerLine> values{};
        std::copy_n(rest.begin(), std::min(rest.size(), kBytesPerLine), values.begin());
        file.Set(section, keys.Line(line), fmt::to_string(fmt::join(values, ",")));
    }
    return Result::Ok;
}

void DeleteRecordLines(IniFile& file, std::string_view section, RecordTag tag) {
    const RecordKeys keys = KeysOf(tag);
    const size_t line_count = ReadCount(file, section, keys.line_count);
    for (size_t line = 0; line < line_count; ++line) file.Remove(section, keys.Line(line));
    file.Remove(section, keys.length);
    file.Remove(section, keys.line_count);
}

}  // namespace quorvane::console
