#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/unique_fd.h"
#include "protocol/log_record.h"

namespace quorvane::agent {

// The log on disk: a header and a ring of records, in which the newest overwrites the oldest.
class LogFile {
public:
    static constexpr uint32_t kMaxCapacity = 2000;

    struct Header {
        static constexpr size_t kSize = 64;

        uint32_t held = 0;
        uint32_t oldest = 0;
        uint32_t next = 0;
        uint32_t first_time = 0;
        uint32_t newest_time = 0;
        uint32_t sequence = 0;  // of the newest record
        uint32_t capacity = kMaxCapacity;
    };

    static bool Create(const std::filesystem::path& path);

    // A header that does not fit the file is put right, at worst as that of an empty ring.
    static std::optional<LogFile> Open(const std::filesystem::path& path);

    const Header& GetHeader() const { return header_; }

    // Numbers the records and stores them. After a failure none of them counts as stored.
    bool Append(std::span<const LogRecord> records);

    std::optional<std::vector<LogRecord>> ReadOldest(uint32_t count) const;

    // Drops the records numbered up to `sequence`, as far as they are still held.
    bool RemoveThrough(uint32_t sequence);
    bool Clear();

private:
    LogFile(UniqueFd file, const Header& header) : file_(std::move(file)), header_(header) {}

    bool WriteHeader(const Header& header);

    UniqueFd file_;
    Header header_;
};

}  // namespace quorvane::agent
