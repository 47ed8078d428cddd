#pragma once

#include <string_view>

#include "tests/support/lab/host.h"

namespace quorvane::test {

// An X server on a lab host, for working the built programs from outside by the keyboard. Programs that the host
// starts from now on show their windows on it. Every step throws when it fails.
class Desktop {
public:
    explicit Desktop(Host& host);

    // Waits for a window with exactly this title, and sends it the keys that follow.
    const Desktop& Focus(std::string_view title) const;

    // Key names parted by blanks, as "ctrl+a Tab Return".
    const Desktop& Press(std::string_view keys) const;
    const Desktop& Type(std::string_view text) const;

    // Saves the screen as <name>.png in the folder that QUORVANE_SCREENSHOTS names, if it names one.
    const Desktop& Screenshot(std::string_view name) const;

private:
    Host& host_;
    Job server_;
};

}  // namespace quorvane::test
