#pragma once

#include "platform/ini_file.h"
#include "protocol/arp_records.h"

namespace quorvane::agent {

// The block is always a configured one, whatever the file lacks: without it the driver passes no ARP at all.
ArpDriverConfig ReadArpConfiguration(const IniFile& file);

}  // namespace quorvane::agent
