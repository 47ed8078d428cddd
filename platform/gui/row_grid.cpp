#include "platform/gui/row_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/gui/icons.h"

namespace quorvane::gui {
namespace {

constexpr int kRowPadding = 10;
constexpr int kPreferredRows = 10;
constexpr int kRowNumberWidth = 32;

}  // namespace

CRowGridCtrl::CRowGridCtrl(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setIconSize({kSmallIconSize, kSmallIconSize});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setMinimumWidth(kRowNumberWidth);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);

    connect(this, &QTableView::clicked, [this](const QModelIndex& at) { emit CellChosen(at.row(), at.column()); });
    connect(this, &QTableView::doubleClicked,
            [this](const QModelIndex& at) { emit CellDoubleClicked(at.row(), at.column()); });
}

void CRowGridCtrl::SetCurrentCell(int row, int column) {
    selectionModel()->setCurrentIndex(model()->index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CRowGridCtrl::SetColumnWidths(const std::vector<int>& widths) {
    int column = 0;
    for (const int width : widths) setColumnWidth(column++, width * fontMetrics().horizontalAdvance('0'));
    updateGeometry();
}

QSize CRowGridCtrl::sizeHint() const {
    return {horizontalHeader()->length() + kRowNumberWidth + verticalScrollBar()->sizeHint().width(),
            verticalHeader()->defaultSectionSize() * (kPreferredRows + 1)};
}

void CRowGridCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const int row = CurrentRow();
    if (row >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit CellChosen(row, CurrentColumn());
    } else if (row == 0 && (key == Qt::Key_Up || key == Qt::Key_PageUp)) {
        emit EdgeReached(Qt::TopEdge);
    } else if (row >= 0 && row == model()->rowCount() - 1 && (key == Qt::Key_Down || key == Qt::Key_PageDown)) {
        emit EdgeReached(Qt::BottomEdge);
    } else {
        QTableView::keyPressEvent(event);
    }
}

void CRowGridCtrl::wheelEvent(QWheelEvent* event) {
    const int turn = event->angleDelta().y();
    const QScrollBar& bar = *verticalScrollBar();
    if (turn > 0 && bar.value() == bar.minimum()) emit EdgeReached(Qt::TopEdge);
    if (turn < 0 && bar.value() == bar.maximum()) emit EdgeReached(Qt::BottomEdge);
    QTableView::wheelEvent(event);
}

void CRowGridCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row()) emit CurrentRowChanged(current.row());
}

CellGrid::CellGrid(const std::vector<GridColumn>& columns, QWidget* parent) : CRowGridCtrl(parent) {
    QStringList headings;
    std::vector<int> widths;
    for (const GridColumn& column : columns) {
        headings.append(column.heading);
        widths.push_back(column.width);
    }
    cells_.setHorizontalHeaderLabels(headings);
    setModel(&cells_);
    SetColumnWidths(widths);
}

void CellGrid::InsertRow(int row, const QStringList& texts) {
    QList<QStandardItem*> items;
    for (const QString& text : texts) items.append(new QStandardItem(text));
    cells_.insertRow(row, items);
}

void CellGrid::SetCellText(int row, int column, const QString& text) {
    cells_.setData(cells_.index(row, column), text);
}

void CellGrid::SetGridCellIcon(int row, int column, const QString& icon) {
    cells_.setData(cells_.index(row, column), icon.isEmpty() ? QVariant() : Icon(icon), Qt::DecorationRole);
}

}  // namespace quorvane::gui
