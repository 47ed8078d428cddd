#include "platform/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/text.h"

namespace quorvane {
namespace {

// Empty for a line that is no entry.
std::string_view KeyOf(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view key = Trim(line.substr(0, equals));
    return key.starts_with(';') || key.starts_with('[') ? std::string_view() : key;
}

std::string ValueOf(std::string_view line) {
    return std::string(Trim(line.substr(line.find('=') + 1)));
}

std::optional<std::string_view> HeadingOf(std::string_view line) {
    line = Trim(line);
    const size_t end = line.rfind(']');
    if (!line.starts_with('[') || end == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, end - 1));
}

auto HasKey(std::string_view key) {
    return [key = Trim(key)](std::string_view line) { return !key.empty() && EqualIgnoringCase(KeyOf(line), key); };
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    std::vector<std::string_view> lines = Split(text, '\n');
    if (lines.front().ends_with('\r')) ini.line_end_ = "\r\n";
    if (lines.back().empty()) lines.pop_back();
    for (std::string_view line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const auto heading = HeadingOf(line)) {
            ini.Append(*heading);
        } else {
            (ini.sections_.empty() ? ini.preamble_ : ini.sections_.back().lines).emplace_back(line);
        }
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
    if (const auto contents = ReadFile(path)) return Parse(AsText(*contents));
    return errno == ENOENT ? std::optional(IniFile()) : std::nullopt;
}

std::string IniFile::Text() const {
    std::string text;
    const auto add = [&](const std::string& line) { text.append(line).append(line_end_); };
    std::ranges::for_each(preamble_, add);
    for (const Section& section : sections_) {
        add("[" + section.name + "]");
        std::ranges::for_each(section.lines, add);
    }
    return text;
}

bool IniFile::Save(const std::filesystem::path& path, FileAccess access) const {
    return ReplaceFile(path, AsBytes(Text()), access);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Section* found = Find(section);
    if (found == nullptr) return std::nullopt;
    const auto line = std::ranges::find_if(found->lines, HasKey(key));
    return line == found->lines.end() ? std::nullopt : std::optional(ValueOf(*line));
}

int64_t IniFile::GetInt(std::string_view section, std::string_view key, int64_t fallback) const {
    const std::string value = Get(section, key).value_or("");
    return value.empty() ? fallback : strtoll(value.c_str(), nullptr, 10);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    key = Trim(key);
    std::string entry = std::string(key).append("=").append(value);
    if (key.empty() || KeyOf(entry) != key || HasLineBreak(entry) || !AddSection(section)) return false;

    std::vector<std::string>& lines = Find(section)->lines;
    if (const auto line = std::ranges::find_if(lines, HasKey(key)); line != lines.end()) {
        *line = std::string(KeyOf(*line)).append("=").append(value);
        return true;
    }
    // Blank lines at the end part this section from the next, so the entry goes above them.
    auto end = lines.end();
    while (end != lines.begin() && Trim(end[-1]).empty()) --end;
    lines.insert(end, std::move(entry));
    return true;
}

bool IniFile::AddSection(std::string_view section) {
    if (HasLineBreak(section)) return false;
    if (!HasSection(section)) Append(Trim(section));
    return true;
}

void IniFile::Remove(std::string_view section, std::string_view key) {
    if (Section* found = Find(section)) std::erase_if(found->lines, HasKey(key));
}

void IniFile::RemoveSection(std::string_view section) {
    if (!HasSection(section)) return;
    std::erase_if(sections_, [&](const Section& other) { return EqualIgnoringCase(other.name, Trim(section)); });
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(LowerCase(sections_[i].name), i);
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        if (Find(section.name) == &section) names.push_back(section.name);
    }
    return names;
}

std::vector<IniFile::Entry> IniFile::Entries(std::string_view section) const {
    std::vector<Entry> entries;
    if (const Section* found = Find(section)) {
        for (const std::string& line : found->lines) {
            if (const std::string_view key = KeyOf(line); !key.empty())
                entries.push_back({std::string(key), ValueOf(line)});
        }
    }
    return entries;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    const auto place = index_.find(LowerCase(Trim(section)));
    return place == index_.end() ? nullptr : &sections_[place->second];
}

IniFile::Section* IniFile::Find(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

void IniFile::Append(std::string_view section) {
    index_.emplace(LowerCase(section), sections_.size());
    sections_.push_back({.name = std::string(section)});
}

}  // namespace quorvane
