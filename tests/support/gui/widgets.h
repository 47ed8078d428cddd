#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>

#include <QAbstractItemView>
#include <QAction>
#include <QWidget>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Working a window as its user does. A widget is named by its label or its own text (without the mnemonic's "&" and
// a final ":"), or by its object name. What is missing or disabled throws, which fails the test.
namespace quorvane::test {

// The widgets of that name, those that are showing first.
QList<QWidget*> WidgetsNamed(const QWidget& window, const QString& name);

// Without a name, the first widget of the type.
template <typename Widget = QWidget>
Widget& Find(const QWidget& window, const QString& name = {}) {
    for (QWidget* candidate : WidgetsNamed(window, name)) {
        if (auto* widget = dynamic_cast<Widget*>(candidate)) return *widget;
    }
    throw std::runtime_error("No widget \"" + name.toStdString() + "\" in " + window.windowTitle().toStdString());
}

// Buttons, check boxes and radio buttons.
void Click(QWidget& window, const QString& button);
void SetChecked(QWidget& window, const QString& box, bool checked);
bool IsChecked(const QWidget& window, const QString& box);

// Replaces a field's contents key by key. An address field takes "10.0.0.1".
void Type(QWidget& field, const QString& text);
void Type(QWidget& window, const QString& field, const QString& text);
// The text of a field, label, combo box or button.
QString TextOf(const QWidget& window, const QString& name);
bool HasFocus(const QWidget& window, const QString& field);
// A key for whichever widget has the window's focus.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Picks the entry of a combo box, the row of a list (by its first column) or the tab that has this text.
void Choose(QWidget& chooser, const QString& entry);
void Choose(QWidget& window, const QString& chooser, const QString& entry);
QStringList ColumnTexts(const QAbstractItemView& view, int column = 0);
QStringList RowTexts(const QAbstractItemView& view, int row);
void ClickCell(QAbstractItemView& view, int row, int column = 0);
void DoubleClickCell(QAbstractItemView& view, int row, int column = 0);

// A command of the window's menus or tool bar, by its text.
QAction& Command(const QWidget& window, const QString& text);
void Trigger(QWidget& window, const QString& command);

}  // namespace quorvane::test
