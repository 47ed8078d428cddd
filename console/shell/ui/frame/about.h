#pragma once

class QWidget;

namespace quorvane::console {

inline constexpr char kConsoleName[] = "Quorvane Manager";
inline constexpr char kConsoleVersion[] = "Version 2.20";
inline constexpr char kConsolePurpose[] = "Firewall, address translation, VPN and user authentication";

void ShowAbout(QWidget* parent);

}  // namespace quorvane::console
