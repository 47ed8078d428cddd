#include "agent/core/config_file.h"

#include <cerrno>

#include <fmt/printf.h>

#include "common/install_directory.h"
#include "common/trace.h"
#include "platform/files.h"

// A file is its fields, a head for each list, and then each list's records. Every field and head stands between its
// length, mixed with its offset, and a check byte, so that a file of another layout is not taken for this one.
namespace quorvane::agent {
namespace {

constexpr size_t kListHeadSize = 4;

uint8_t ScrambleByte(size_t n) {
    constexpr std::string_view kText = "Quorvane keeps the gate";
    return static_cast<uint8_t>(~kText[n % kText.size()]);
}

uint16_t LengthWord(size_t length, size_t offset) {
    return static_cast<uint16_t>(length ^ offset);
}

void WriteFramed(ByteWriter& out, size_t number, ByteView bytes, size_t size) {
    out.U16(LengthWord(size, out.Size())).FullText(AsText(bytes), size).U8(ScrambleByte(number));
}

ByteView ReadFramed(ByteReader& in, size_t number, size_t size) {
    const uint16_t length_word = LengthWord(size, in.Position());
    if (in.U16() != length_word) in.Fail();
    const ByteView bytes = in.Take(size);
    if (in.U8() != ScrambleByte(number)) in.Fail();
    return bytes;
}

// A word before each record, and one after the last, tells whether a record follows.
void WriteList(ByteWriter& out, size_t number, const std::vector<Bytes>& records, size_t record_size) {
    out.U16(static_cast<uint16_t>(number));
    for (const Bytes& record : records) out.U32(1).FullText(AsText(record), record_size);
    out.U32(0);
}

std::vector<Bytes> ReadList(ByteReader& in, size_t number, size_t record_size) {
    std::vector<Bytes> records;
    if (in.U16() != number) in.Fail();
    while (in.U32() != 0) {
        if (record_size == 0) in.Fail();
        records.push_back(ToBytes(in.Take(record_size)));
    }
    return records;
}

}  // namespace

Bytes EncodeConfigFile(const ConfigLayout& layout, const ConfigContents& contents) {
    ConfigContents whole = contents;
    whole.fields.resize(layout.field_sizes.size());
    whole.lists.resize(layout.record_sizes.size());

    ByteWriter out;
    size_t number = 0;
    for (const size_t size : layout.field_sizes) {
        WriteFramed(out, number, whole.fields[number], size);
        ++number;
    }
    for (const auto& list : whole.lists) {
        WriteFramed(out, number++, ByteWriter().U32(list.empty() ? 0 : 1).View(), kListHeadSize);
    }
    for (size_t i = 0; i < whole.lists.size(); ++i) WriteList(out, i, whole.lists[i], layout.record_sizes[i]);
    return out.Take();
}

std::optional<ConfigContents> DecodeConfigFile(const ConfigLayout& layout, ByteView file) {
    ByteReader in(file);
    ConfigContents contents;
    size_t number = 0;
    for (const size_t size : layout.field_sizes) contents.fields.push_back(ToBytes(ReadFramed(in, number++, size)));
    for (size_t i = 0; i < layout.record_sizes.size(); ++i) ReadFramed(in, number++, kListHeadSize);
    for (const size_t size : layout.record_sizes) contents.lists.push_back(ReadList(in, contents.lists.size(), size));
    return in.Ok() && in.AtEnd() ? std::optional(std::move(contents)) : std::nullopt;
}

bool ConfigFile::WriteConfigFile(const std::function<ConfigContents()>& collect) {
    const std::lock_guard lock(save_mutex_);
    const auto path = MakeFullFileName(layout_.name);
    const auto temporary = MakeFullFileName(layout_.temporary_name);
    if (path && temporary && ReplaceFile(*temporary, EncodeConfigFile(layout_, collect()), FileAccess::OwnerOnly) &&
        RenameFile(*temporary, *path)) {
        return true;
    }
    ReportFailure("WRITE", LogId::ConfigSaveError);
    if (temporary) RemoveFile(*temporary);
    return false;
}

bool ConfigFile::ReadConfigFile(const std::function<bool(const ConfigContents&)>& load) {
    const auto path = MakeFullFileName(layout_.name);
    const auto file = path ? ReadFile(*path) : std::nullopt;
    missing_ = path && !file && errno == ENOENT;
    if (missing_) {
        PrintInfo(fmt::sprintf("            \"%s\" not found; starting with the defaults.", layout_.name));
        return false;
    }
    if (file) {
        const auto contents = DecodeConfigFile(layout_, *file);
        if (contents && load(*contents)) return true;
        errno = EINVAL;
    }
    ReportFailure("READ", LogId::ConfigReadError);
    return false;
}

void ConfigFile::ReportFailure(std::string_view operation, LogId event) {
    const int error = errno;
    PrintInfo(fmt::sprintf("            \"%s\" file %s error %d", layout_.name, operation, error));
    log_.WriteLogEvent({.id = event});
    errno = error;
}

}  // namespace quorvane::agent
