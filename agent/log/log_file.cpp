#include "agent/log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

using Header = LogFile::Header;

constexpr uint32_t kMinCapacity = 2;

void EncodeHeader(ByteWriter& out, const Header& header) {
    out.U32(header.held).U32(header.oldest).U32(header.next).U32(header.first_time).U32(header.newest_time);
    out.U32(header.sequence).U32(header.capacity).PadTo(Header::kSize);
}

Header DecodeHeader(ByteReader in) {
    return {.held = in.U32(),
            .oldest = in.U32(),
            .next = in.U32(),
            .first_time = in.U32(),
            .newest_time = in.U32(),
            .sequence = in.U32(),
            .capacity = in.U32()};
}

off_t PlaceOffset(uint32_t place) {
    return static_cast<off_t>(Header::kSize + LogRecord::kSize * place);
}

bool WriteAt(int file, off_t offset, ByteView bytes) {
    return pwrite(file, bytes.data(), bytes.size(), offset) == std::ssize(bytes);
}

bool ReadAt(int file, off_t offset, MutableByteView bytes) {
    return pread(file, bytes.data(), bytes.size(), offset) == std::ssize(bytes);
}

Header Emptied(Header header) {
    header.held = header.oldest = header.next = 0;
    return header;
}

// The file's length is believed before the header is.
Header Fitted(Header header, off_t length) {
    off_t capacity = header.capacity;
    if (length >= PlaceOffset(1)) capacity = (length - PlaceOffset(0)) / static_cast<off_t>(LogRecord::kSize);
    if (capacity < kMinCapacity || capacity > LogFile::kMaxCapacity) capacity = LogFile::kMaxCapacity;
    header.capacity = static_cast<uint32_t>(capacity);
    const bool sound = header.held <= header.capacity && header.oldest < header.capacity &&
                       header.next == (header.oldest + header.held) % header.capacity;
    return sound ? header : Emptied(header);
}

}  // namespace

bool LogFile::Create(const std::filesystem::path& path) {
    ByteWriter out;
    EncodeHeader(out, {});
    for (uint32_t place = 0; place < kMaxCapacity; ++place) EncodeLogRecord(out, {.sequence = place, .index = place});
    return ReplaceFile(path, out.View(), FileAccess::OwnerOnly);
}

std::optional<LogFile> LogFile::Open(const std::filesystem::path& path) {
    UniqueFd file(open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file) fchmod(file.Get(), static_cast<mode_t>(FileAccess::OwnerOnly));  // earlier releases let anyone read it
    std::array<uint8_t, Header::kSize> bytes;
    if (!file || !ReadAt(file.Get(), 0, bytes)) return std::nullopt;
    const Header header = Fitted(DecodeHeader(ByteReader(bytes)), lseek(file.Get(), 0, SEEK_END));
    LogFile log(std::move(file), header);
    log.WriteHeader(header);  // a log that cannot be written can still be read
    return log;
}

bool LogFile::WriteHeader(const Header& header) {
    if (!WriteAt(file_.Get(), 0, Encoded(EncodeHeader, header))) return false;
    header_ = header;
    return true;
}

bool LogFile::Append(std::span<const LogRecord> records) {
    Header header = header_;
    for (LogRecord record : records) {
        record.sequence = ++header.sequence;
        record.index = header.next;
        if (!WriteAt(file_.Get(), PlaceOffset(record.index), Encoded(EncodeLogRecord, record))) return false;
        header.next = (header.next + 1) % header.capacity;
        header.held = std::min(header.held + 1, header.capacity);
        header.newest_time = record.time;
        if (header.first_time == 0) header.first_time = record.time;
    }
    header.oldest = (header.capacity - header.held + header.next) % header.capacity;
    return WriteHeader(header);
}

std::optional<std::vector<LogRecord>> LogFile::ReadOldest(uint32_t count) const {
    std::vector<LogRecord> records;
    for (uint32_t i = 0; i < std::min(count, header_.held); ++i) {
        std::array<uint8_t, LogRecord::kSize> bytes;
        if (!ReadAt(file_.Get(), PlaceOffset((header_.oldest + i) % header_.capacity), bytes)) return std::nullopt;
        records.push_back(*Decoded(DecodeLogRecord, bytes));
    }
    return records;
}

bool LogFile::RemoveThrough(uint32_t sequence) {
    Header header = header_;
    header.held = std::min(header.held, header.sequence - sequence);
    header.oldest = (header.capacity - header.held + header.next) % header.capacity;
    return WriteHeader(header);
}

bool LogFile::Clear() {
    return WriteHeader(Emptied(header_));
}

}  // namespace quorvane::agent
