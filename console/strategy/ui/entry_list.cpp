#include "console/strategy/ui/entry_list.h"

#include <algorithm>

#include <QGridLayout>
#include <QKeyEvent>

#include "platform/gui/form.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kVisibleLines = 5;

}  // namespace

EntryList::EntryList(QWidget* entry, const QString& name, const Buttons& buttons) : entry_(entry) {
    lines_->setObjectName(name);
    lines_->setAccessibleName(name);
    lines_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    lines_->setMinimumHeight(kVisibleLines * fontMetrics().lineSpacing());

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins({});
    grid->addWidget(entry, 0, 0);
    grid->addWidget(gui::Button(buttons.add, this, [this] { OnAdd(); }), 0, 1);
    grid->addWidget(lines_, 1, 0);
    grid->addWidget(gui::Button(buttons.remove, this, &EntryList::RemoveSelected), 1, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
