#include "console/shell/record_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "platform/text.h"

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

// A length or a line count is a plain positive decimal; anything else in its place is damage.
std::optional<size_t> ReadCount(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    size_t count = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, count);
    if (error != std::errc() || stop != end || count == 0) return std::nullopt;
    return count;
}

bool IsLineKey(std::string_view key, std::string_view prefix) {
    if (key.size() <= prefix.size() || !EqualIgnoringCase(key.substr(0, prefix.size()), prefix)) return false;
    return std::ranges::all_of(key.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// A record is absent only when none of its keys is there. One whose length, line count and lines do not agree is
// damaged, and is never taken for a missing one, which would let a save replace it with an empty record.
Result ReadRecordLines(const IniFile& file, std::string_view section, RecordTag tag, Bytes& data) {
    const RecordKeys keys = KeysOf(tag);
    const std::optional<std::string> length_text = file.Get(section, keys.length);
    const std::optional<std::string> count_text = file.Get(section, keys.line_count);
    if (!length_text && !count_text && !file.Get(section, keys.Line(0))) return Result::NotFound;
    const std::optional<size_t> length = ReadCount(length_text);
    const std::optional<size_t> line_count = ReadCount(count_text);
    if (!length || !line_count || file.Get(section, keys.Line(*line_count))) return Result::DamagedRecord;

    // Read whole, however long: what is too large to be stored again is refused when it is saved.
    Bytes values;
    size_t before_last_line = 0;
    for (size_t line = 0; line < *line_count; ++line) {
        const std::optional<std::string> text = file.Get(section, keys.Line(line));
        if (!text) break;
        before_last_line = values.size();
        AppendLineValues(*text, values);
    }
    if (values.size() < *length) return Result::BadData;
    // Every line is needed: a length that the lines before the last already fill is not the record's.
    if (*line_count > 1 && before_last_line >= *length) return Result::DamagedRecord;
    values.resize(*length);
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

// Every line goes, also those that a damaged line count no longer covers.
void DeleteRecordLines(IniFile& file, std::string_view section, RecordTag tag) {
    const RecordKeys keys = KeysOf(tag);
    for (const IniFile::Entry& entry : file.Entries(section))
        if (IsLineKey(entry.key, keys.line_prefix)) file.Remove(section, entry.key);
    file.Remove(section, keys.length);
    file.Remove(section, keys.line_count);
}

}  // namespace quorvane::console
