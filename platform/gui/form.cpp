#include "platform/gui/form.h"

namespace quorvane::gui {
namespace {

constexpr int kLabelGap = 12;
constexpr int kWidgetGap = 6;

template <typename Layout>
Layout* Lined(std::initializer_list<QWidget*> widgets) {
    auto* layout = new Layout;
    layout->setSpacing(kWidgetGap);
    for (QWidget* widget : widgets) {
        if (widget == kStretch) {
            layout->addStretch();
        } else {
            layout->addWidget(widget);
        }
    }
    return layout;
}

}  // namespace

Form::Form(QWidget* owner) : QFormLayout(owner) {
    setHorizontalSpacing(kLabelGap);
}

void Form::AddField(const QString& label, QWidget* field, const QString& unit) {
    QLabel* caption = Label(label);
    caption->setBuddy(field);
    if (unit.isEmpty()) {
        addRow(caption, field);
    } else {
        addRow(caption, Row({field, Label(unit), kStretch}));
    }
}

void Form::SetRowEnabled(QWidget* field, bool enabled) {
    field->setEnabled(enabled);
    for (QLabel* label : parentWidget()->findChildren<QLabel*>()) {
        if (label->buddy() == field) label->setEnabled(enabled);
    }
}

QGroupBox* Group(const QString& title) {
    auto* box = new QGroupBox(title);
    box->setStyleSheet("QGroupBox { font-weight: bold; }");  // unlike setFont, this leaves the contents alone
    return box;
}

Form* AddGroup(QBoxLayout& layout, const QString& title) {
    QGroupBox* box = Group(title);
    layout.addWidget(box);
    return new Form(box);
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    return Lined<QHBoxLayout>(widgets);
}

QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
    return Lined<QVBoxLayout>(widgets);
}

QLabel* Label(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* Paragraph(const QString& text) {
    QLabel* label = Label(text);
    label->setWordWrap(true);
    return label;
}

}  // namespace quorvane::gui
