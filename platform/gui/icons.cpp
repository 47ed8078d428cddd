#include "platform/gui/icons.h"

#include <QFile>
#include <QHash>
#include <QLabel>

namespace quorvane::gui {

QIcon Icon(const QString& name) {
    // Lists ask once a row, and a shared icon is also rendered only once.
    static QHash<QString, QIcon> loaded;
    if (name.isEmpty()) return {};
    if (const auto found = loaded.constFind(name); found != loaded.cend()) return *found;

    const QString path = ":/icons/" + name + ".svg";
    if (!QFile::exists(path)) qCritical("There is no icon \"%s\".", qPrintable(name));
    return *loaded.insert(name, QIcon(path));
}

QLabel* IconLabel(const QString& name, int size) {
    auto* label = new QLabel;
    label->setPixmap(Icon(name).pixmap(size));
    label->setFixedSize(size, size);
    return label;
}

}  // namespace quorvane::gui
