#include "console/strategy/ui/entry_list.h"

#include <algorithm>

#include <QKeyEvent>

#include "platform/gui/form.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kVisibleLines = 7;
constexpr int kVisibleCharacters = 24;

}  // namespace

EntryList::EntryList(QWidget* entry, const QString& name, const Buttons& buttons)
    : entry_(entry), add_(gui::Button(buttons.add, this, [this] { OnAdd(); })) {
    lines_->setObjectName(name);
    lines_->setAccessibleName(name);
    lines_->setIconSize({gui::kSmallIconSize, gui::kSmallIconSize});
    lines_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lines_->setMinimumSize(kVisibleCharacters * fontMetrics().horizontalAdvance('0'),
                           kVisibleLines * fontMetrics().lineSpacing());
    entry->setMinimumWidth(lines_->minimumWidth());

    auto* row = new QBoxLayout(buttons.direction, this);
    row->setContentsMargins({});
    row->addWidget(entry, 1, Qt::AlignTop);
    row->addLayout(gui::Column({add_, gui::Button(buttons.remove, this, &EntryList::RemoveSelected), gui::kStretch}));
    row->addWidget(lines_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void EntryList::ShowLinesWith(const QAbstractButton& button) {
    QSizePolicy policy = lines_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    lines_->setSizePolicy(policy);
    lines_->setVisible(button.isChecked());
    connect(&button, &QAbstractButton::toggled, lines_, &QWidget::setVisible);
}

void EntryList::AppendLine(const QString& icon, const std::string& text) {
    lines_->setCurrentItem(new QListWidgetItem(gui::Icon(icon), gui::ToQString(text), lines_));
}

void EntryList::RemoveSelected() {
    const int row = lines_->currentRow();
    if (row < 0) return;
    delete lines_->takeItem(row);
    lines_->setCurrentRow(std::max(row - 1, 0));
    OnRemoved(row);
}

void EntryList::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && window()->focusWidget() == entry_) return OnAdd();
    QWidget::keyPressEvent(event);
}

}  // namespace quorvane::console
