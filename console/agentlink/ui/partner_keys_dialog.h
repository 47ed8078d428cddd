#pragma once

#include <string>

#include "platform/gui/dialog.h"
#include "protocol/vpn_messages.h"

namespace quorvane::console {

// The digests of an agent's own public key and of those that it holds of its partners, to be compared by eye.
class PartnerKeysDialog : public gui::Dialog {
public:
    PartnerKeysDialog(const std::string& agent, const CryptProperties& keys, QWidget* parent);
};

}  // namespace quorvane::console
