#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace quorvane {

// An INI file in memory. Names are compared without case and without their outer blanks; where one stands twice, the
// first holds. Order, comments, unknown lines and the kind of line end are written back as they were read.
class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
    };

    static IniFile Parse(std::string_view text);

    // A file that does not exist reads as empty; none means that it exists and cannot be read.
    static std::optional<IniFile> Load(const std::filesystem::path& path);

    std::string Text() const;
    [[nodiscard]] bool Save(const std::filesystem::path& path, FileAccess access = FileAccess::Everyone) const;

    // Values come without their outer blanks.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // The value's leading decimal number, 0 if it has none; the fall-back if the value is missing or empty.
    int64_t GetInt(std::string_view section, std::string_view key, int64_t fallback) const;

    // Both refuse, changing nothing, what would not be read back as that one entry or section: a line break, or a
    // key that is empty, holds '=' or begins with ';' or '['.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool AddSection(std::string_view section);

    void Remove(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

    bool HasSection(std::string_view section) const { return Find(section) != nullptr; }
    std::vector<std::string> Sections() const;
    std::vector<Entry> Entries(std::string_view section) const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;  // those below the heading
    };

    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    void Append(std::string_view section);

    std::vector<std::string> preamble_;  // lines above the first heading
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;  // lower-case name to place in sections_
    std::string line_end_ = "\n";
};

}  // namespace quorvane
