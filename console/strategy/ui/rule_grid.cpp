#include "console/strategy/ui/rule_grid.h"

#include <algorithm>
#include <numeric>

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace quorvane::console {
namespace {

constexpr int kIconSize = 20;
constexpr int kRowPadding = 14;
constexpr int kSelectionAlpha = 28;  // light enough for icons and tints to show through
constexpr int kCursorWidth = 2;
constexpr Qt::Key kEditKeys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_F2};

}  // namespace

RuleGrid::RuleGrid(QAbstractItemModel& rules, std::vector<int> widths) : widths_(std::move(widths)) {
    setModel(&rules);
    SetColumnWidths(widths_);
    setIconSize({kIconSize, kIconSize});
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);

    QPalette colours = palette();
    QColor selection = colours.color(QPalette::Active, QPalette::Highlight);
    selection.setAlpha(kSelectionAlpha);
    colours.setColor(QPalette::Highlight, selection);
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Text));
    setPalette(colours);
}

void RuleGrid::keyPressEvent(QKeyEvent* event) {
    if (std::ranges::count(kEditKeys, event->key()) == 0 || CurrentRow() < 0) return CRowGridCtrl::keyPressEvent(event);
    emit CellDoubleClicked(CurrentRow(), CurrentColumn());
}

void RuleGrid::resizeEvent(QResizeEvent* event) {
    if (event->size().width() != event->oldSize().width()) {
        const int total = std::reduce(widths_.begin(), widths_.end());
        int column = 0;
        for (const int width : widths_) setColumnWidth(column++, viewport()->width() * width / total);
    }
    CRowGridCtrl::resizeEvent(event);
}

void RuleGrid::paintEvent(QPaintEvent* event) {
    CRowGridCtrl::paintEvent(event);
    if (!currentIndex().isValid()) return;
    QPainter painter(viewport());
    // The style leaves out the tints of a selected row.
    for (const QModelIndex& cell : selectedIndexes()) {
        const QVariant tint = cell.data(Qt::BackgroundRole);
        if (tint.isValid()) painter.fillRect(visualRect(cell), tint.value<QColor>());
    }
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(1);
    painter.setPen(QPen(colour, kCursorWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(visualRect(currentIndex()).adjusted(1, 1, -1, -1));
}

}  // namespace quorvane::console
