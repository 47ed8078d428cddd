#pragma once

#include <initializer_list>

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// The pieces that dialogs are laid out from. Widgets get their tab order from the order in which they are added.
namespace quorvane::gui {

// Rows of a label and a field; the label's mnemonic leads to the field.
class Form : public QFormLayout {
public:
    explicit Form(QWidget* owner = nullptr);

    // `unit` stands after the field ("minutes").
    template <typename Field>
    Field* Add(const QString& label, Field* field, const QString& unit = {}) {
        AddField(label, field, unit);
        return field;
    }

    // A widget over the whole width, such as a check box.
    template <typename Widget>
    Widget* Add(Widget* widget) {
        addRow(widget);
        return widget;
    }

    // Enables a field together with its label.
    void SetRowEnabled(QWidget* field, bool enabled);

private:
    void AddField(const QString& label, QWidget* field, const QString& unit);
};

// A titled box, to be given a layout.
QGroupBox* Group(const QString& title);

// Adds a titled box to a layout and returns the form inside it.
Form* AddGroup(QBoxLayout& layout, const QString& title);

// Widgets side by side, or one under another. kStretch takes up the spare room.
inline constexpr QWidget* kStretch = nullptr;
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets);
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets);

// A label that never takes its text for markup, and one that also wraps.
QLabel* Label(const QString& text = {});
QLabel* Paragraph(const QString& text = {});

// A button that does not take Enter away from the dialog's default button.
template <typename Receiver, typename Slot>
QPushButton* Button(const QString& text, Receiver* receiver, Slot slot) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, receiver, slot);
    return button;
}

}  // namespace quorvane::gui
