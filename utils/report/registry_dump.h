#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace quorvane::report {

// A text value of this name is the name of a key under `base`, which belongs in the dump too.
struct SearchedValue {
    std::string name;
    RegistryKey base;
};

// Lists a key, all keys below it, and those that their values lead to.
std::string PrintRegTree(const RegistryKey& key, const std::vector<SearchedValue>& searched = {});

}  // namespace quorvane::report
