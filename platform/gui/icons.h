#pragma once

#include <QIcon>
#include <QString>

class QLabel;

namespace quorvane::gui {

inline constexpr int kSmallIconSize = 16;
inline constexpr int kLargeIconSize = 32;

// The picture platform/gui/icons/<name>.svg. An empty name gives no picture; an unknown one is a programming error.
QIcon Icon(const QString& name);

// A label that shows an icon.
QLabel* IconLabel(const QString& name, int size = kLargeIconSize);

}  // namespace quorvane::gui
