#include "console/shell/window_layout.h"

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

namespace quorvane::console {
namespace {

constexpr std::string_view kAgentCountKey = "Number_of_agents";
constexpr int64_t kMaxAgentWindows = 5000;

struct FixedWindow {
    std::string_view key;
    std::optional<WindowLayout> ConsoleLayout::*place;
};

constexpr FixedWindow kFixedWindows[] = {
    {"main_window", &ConsoleLayout::main},
    {"alerts_window", &ConsoleLayout::alerts},
    {"logs_window", &ConsoleLayout::logs},
};

std::string AgentWindowKey(size_t index) {
    return fmt::format("agents_windows{}", index + 1);
}

std::string FormatLayout(const WindowLayout& window) {
    return fmt::format("{},{},{},{},{}", static_cast<int>(window.state), static_cast<int16_t>(window.left),
                       static_cast<int16_t>(window.top), static_cast<int16_t>(window.right),
                       static_cast<int16_t>(window.bottom));
}

std::istringstream ReadNumbers(const ObjectStore& store, std::string_view key) {
    std::string text = store.GetSetting(kSetupSection, key).value_or("");
    std::ranges::replace(text, ',', ' ');
    return std::istringstream(text);
}

std::optional<WindowLayout> ParseLayout(std::istream& numbers) {
    int16_t state = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!(numbers >> state >> left >> top >> right >> bottom)) return std::nullopt;
    if (state < 0 || state > static_cast<int>(WindowLayout::State::Maximized)) return std::nullopt;
    return WindowLayout{WindowLayout::State{state}, left, top, right, bottom};
}

}  // namespace

Result SaveWindowLayout(ObjectStore& store, const ConsoleLayout& layout) {
    return store.Change([&] {
        for (const auto& [key, place] : kFixedWindows)
            if (layout.*place) store.SetSetting(kSetupSection, key, FormatLayout(*(layout.*place)));
        if (!layout.agents) return Result::Ok;
        for (size_t index = 0; const auto& [agent, window] : *layout.agents)
            store.SetSetting(kSetupSection, AgentWindowKey(index++), fmt::format("{},{}", agent, FormatLayout(window)));
        return store.SetNumber(kSetupSection, kAgentCountKey, std::ssize(*layout.agents));
    });
}

ConsoleLayout LoadWindowLayout(const ObjectStore& store) {
    ConsoleLayout layout;
    for (const auto& [key, place] : kFixedWindows) {
        std::istringstream numbers = ReadNumbers(store, key);
        layout.*place = ParseLayout(numbers);
    }
    const int64_t count = std::min(store.GetNumber(kSetupSection, kAgentCountKey, -1), kMaxAgentWindows);
    if (count >= 0) layout.agents.emplace();
    for (int64_t index = 0; index < count; ++index) {
        std::istringstream numbers = ReadNumbers(store, AgentWindowKey(index));
        ObjectId agent = kNoObject;
        numbers >> agent;
        if (const std::optional<WindowLayout> window = ParseLayout(numbers)) layout.agents->push_back({agent, *window});
    }
    return layout;
}

}  // namespace quorvane::console
