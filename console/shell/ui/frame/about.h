#pragma once

#include <QString>

class QWidget;

namespace quorvane::console {

inline constexpr char kConsoleName[] = "Quorvane Manager";
inline constexpr char kConsolePurpose[] = "Firewall, address translation, VPN and user authentication";

// "Version 2.20"
QString ConsoleVersion();

void ShowAbout(QWidget* parent);

}  // namespace quorvane::console
