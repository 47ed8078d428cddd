#pragma once

#include <string_view>

#include "platform/registry.h"

// The uninstaller's work in the registry. What is absent already is no failure.
namespace quorvane::setup {

// Takes the product's entries out of both lists of bindings, and the adapter's from the disabled list back into the
// active one. Tells whether either list has changed.
bool MoveSubStr(MultiString& active, MultiString& disabled, std::string_view adapter);

// Binds TCP/IP and the dial-up ARP module to the filtered card again.
bool RestoreBindings();

// The keys of the driver, its card and the product.
bool DeleteQuorvane();

}  // namespace quorvane::setup
