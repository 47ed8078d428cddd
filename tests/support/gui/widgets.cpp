#include "tests/support/gui/widgets.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "platform/gui/address_field.h"

namespace quorvane::test {
namespace {

constexpr int kInsideIndicator = 8;  // a check box is only sensitive over its mark and text

QString Plain(QString text) {
    text = text.remove('&').simplified();
    return text.endsWith(':') ? text.chopped(1).trimmed() : text;
}

void Require(bool holds, const QString& complaint) {
    if (!holds) throw std::runtime_error(complaint.toStdString());
}

QWidget* Named(QWidget* widget, const QString& name) {
    if (name.isEmpty() || widget->objectName() == name) return widget;
    const auto* group = qobject_cast<QGroupBox*>(widget);
    const auto* label = qobject_cast<QLabel*>(widget);
    const bool captioned = label != nullptr || qobject_cast<QAbstractButton*>(widget) != nullptr;
    const QString text = group ? group->title() : captioned ? widget->property("text").toString() : QString();
    if (Plain(text) != Plain(name)) return nullptr;
    return label != nullptr && label->buddy() != nullptr ? label->buddy() : widget;
}

QPoint CellCentre(QAbstractItemView& view, int row, int column) {
    const QModelIndex cell = view.model()->index(row, column);
    Require(cell.isValid(), QString("No cell %1, %2").arg(row).arg(column));
    view.scrollTo(cell);
    return view.visualRect(cell).intersected(view.viewport()->rect()).center();
}

int IndexOf(const QStringList& entries, const QString& wanted) {
    const auto found = std::ranges::find(entries, Plain(wanted), Plain);
    Require(found != entries.end(), "No entry \"" + wanted + "\" among: " + entries.join(", "));
    return static_cast<int>(found - entries.begin());
}

}  // namespace

QList<QWidget*> WidgetsNamed(const QWidget& window, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (QWidget* widget = Named(child, name)) found.append(widget);
    }
    std::ranges::stable_partition(found, [&](const QWidget* widget) {
        return widget->window() == window.window() && widget->isVisibleTo(&window);
    });
    return found;
}

void Click(QWidget& window, const QString& button) {
    auto& target = Find<QAbstractButton>(window, button);
    Require(target.isEnabled(), "\"" + button + "\" is disabled");
    QTest::mouseClick(&target, Qt::LeftButton, {}, QPoint(kInsideIndicator, target.height() / 2));
}

void SetChecked(QWidget& window, const QString& box, bool checked) {
    if (IsChecked(window, box) != checked) Click(window, box);
}

bool IsChecked(const QWidget& window, const QString& box) {
    return Find<QAbstractButton>(window, box).isChecked();
}

void Type(QWidget& field, const QString& text) {
    Require(field.isEnabled(), "The field for \"" + text + "\" is disabled");
    if (auto* address = dynamic_cast<gui::AddressField*>(&field)) address->Clear();
    field.setFocus();
    QWidget& window = *field.window();
    Press(window, Qt::Key_A, Qt::ControlModifier);
    Press(window, Qt::Key_Delete);
    for (const QChar character : text) {
        const int key = character == '\n' ? int{Qt::Key_Return} : character.toUpper().unicode();
        QTest::sendKeyEvent(QTest::Click, window.focusWidget(), static_cast<Qt::Key>(key), QString(character), {});
    }
}

void Type(QWidget& window, const QString& field, const QString& text) {
    Type(Find(window, field), text);
}

QString TextOf(const QWidget& window, const QString& name) {
    const QWidget& widget = Find(window, name);
    if (const auto* address = qobject_cast<const gui::AddressField*>(&widget)) return address->Text();
    for (const char* property : {"text", "plainText", "currentText"}) {
        if (const QVariant text = widget.property(property); text.isValid()) return text.toString();
    }
    throw std::runtime_error("\"" + name.toStdString() + "\" has no text");
}

bool HasFocus(const QWidget& window, const QString& field) {
    return Find(window, field).isAncestorOf(window.window()->focusWidget());
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window.focusWidget() != nullptr ? window.focusWidget() : &window, key, modifiers);
}

void Choose(QWidget& chooser, const QString& entry) {
    Require(chooser.isEnabled(), "The chooser of \"" + entry + "\" is disabled");
    if (auto* combo = qobject_cast<QComboBox*>(&chooser)) {
        const int index = IndexOf(ColumnTexts(*combo->view()), entry);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&chooser)) {
        QStringList titles;
        for (int tab = 0; tab < tabs->count(); ++tab) titles.append(tabs->tabText(tab));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(IndexOf(titles, entry)).center());
    } else {
        auto& view = dynamic_cast<QAbstractItemView&>(chooser);
        ClickCell(view, IndexOf(ColumnTexts(view), entry));
    }
}

void Choose(QWidget& window, const QString& chooser, const QString& entry) {
    Choose(Find(window, chooser), entry);
}

QStringList ColumnTexts(const QAbstractItemView& view, int column) {
    QStringList texts;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        texts.append(view.model()->index(row, column).data().toString());
    return texts;
}

QStringList RowTexts(const QAbstractItemView& view, int row) {
    QStringList texts;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        texts.append(view.model()->index(row, column).data().toString());
    return texts;
}

void ClickCell(QAbstractItemView& view, int row, int column) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellCentre(view, row, column));
}

void DoubleClickCell(QAbstractItemView& view, int row, int column) {
    ClickCell(view, row, column);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CellCentre(view, row, column));
}

QAction& Command(const QWidget& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->menu() == nullptr && Plain(action->text()) == Plain(text)) return *action;
    }
    throw std::runtime_error("No command \"" + text.toStdString() + "\"");
}

void Trigger(QWidget& window, const QString& command) {
    QAction& action = Command(window, command);
    Require(action.isEnabled(), "\"" + command + "\" is disabled");
    action.trigger();
}

}  // namespace quorvane::test
