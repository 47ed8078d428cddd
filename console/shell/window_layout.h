#pragma once

#include <optional>
#include <vector>

#include "console/shell/object_store.h"

namespace quorvane::console {

// The section of the store that holds the windows' places and the console's preferences.
inline constexpr std::string_view kSetupSection = "Setup_windows";

struct WindowLayout {
    enum class State { Normal, Minimized, Maximized };

    State state = State::Normal;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowLayout&) const = default;
};

struct AgentWindowLayout {
    ObjectId agent = kNoObject;
    WindowLayout window;

    bool operator==(const AgentWindowLayout&) const = default;
};

// The places of the console's windows. What is absent was never saved, and is left as it is by a save.
struct ConsoleLayout {
    std::optional<WindowLayout> main;
    std::optional<WindowLayout> alerts;
    std::optional<WindowLayout> logs;
    std::optional<std::vector<AgentWindowLayout>> agents;

    bool operator==(const ConsoleLayout&) const = default;
};

Result SaveWindowLayout(ObjectStore& store, const ConsoleLayout& layout);
ConsoleLayout LoadWindowLayout(const ObjectStore& store);

}  // namespace quorvane::console
