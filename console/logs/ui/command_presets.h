#pragma once

#include <optional>
#include <string>

#include "console/agentlink/temp_rule.h"
#include "console/logs/database/name_tables.h"
#include "protocol/alert_record.h"
#include "protocol/log_record.h"

namespace quorvane::console {

// The temporary rule that a record suggests; none for a kind that allows no action. `service` is what its row shows.
std::optional<CommandPreset> PresetFor(const AlertRecord& alert, const std::string& service, const NameTables& names);
std::optional<CommandPreset> PresetFor(const LogRecord& log, const std::string& service, const NameTables& names);

}  // namespace quorvane::console
