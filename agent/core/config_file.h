#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/log/event_log.h"
#include "platform/bytes.h"

namespace quorvane::agent {

// The shape of one saved-configuration file: fields of fixed sizes, then lists of records.
struct ConfigLayout {
    std::string name;
    std::string temporary_name;
    std::vector<size_t> field_sizes;
    // One for each list, without the 32-bit link that follows every record in the file; 0 for a list that stays empty.
    std::vector<size_t> record_sizes;
};

// A field or record shorter than the layout says is filled up with zeros, and a missing list is empty.
struct ConfigContents {
    std::vector<Bytes> fields;
    std::vector<std::vector<Bytes>> lists;
};

Bytes EncodeConfigFile(const ConfigLayout& layout, const ConfigContents& contents);
std::optional<ConfigContents> DecodeConfigFile(const ConfigLayout& layout, ByteView file);

// One such file in the install directory. Failures are printed and logged here.
class ConfigFile {
public:
    ConfigFile(ConfigLayout layout, EventLog& log) : layout_(std::move(layout)), log_(log) {}

    // One save at a time; `collect` is called in its turn, so that older contents never replace newer ones.
    bool WriteConfigFile(const std::function<ConfigContents()>& collect);

    // `load` gets contents that match the layout, and may still refuse them. A file that is not there yet, as at the
    // first start, is no failure to log: the caller starts with its defaults, and Missing() tells so.
    bool ReadConfigFile(const std::function<bool(const ConfigContents&)>& load);
    bool Missing() const { return missing_; }

private:
    void ReportFailure(std::string_view operation, LogId event);

    const ConfigLayout layout_;
    EventLog& log_;
    std::mutex save_mutex_;
    std::atomic<bool> missing_ = false;
};

}  // namespace quorvane::agent
