#pragma once

#include <string>
#include <string_view>

#include <QString>

// Texts are Latin-1 everywhere outside the windows.
namespace quorvane::gui {

inline QString ToQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), std::ssize(latin1));
}

inline std::string ToLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace quorvane::gui
