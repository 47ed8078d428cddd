#pragma once

#include <vector>

#include <QStandardItemModel>
#include <QTableView>

namespace quorvane::gui {

// A read-only table over any model that keeps one whole row selected. Rows and columns count from 0; the headings
// and the row numbers are not cells.
class CRowGridCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CRowGridCtrl(QWidget* parent = nullptr);

    // -1 when there is none.
    int CurrentRow() const { return currentIndex().row(); }
    int CurrentColumn() const { return currentIndex().column(); }
    void SetCurrentCell(int row, int column = 0);

    // In characters, from the first column on. The last column takes the spare room.
    void SetColumnWidths(const std::vector<int>& widths);
    QSize sizeHint() const override;

signals:
    void CellChosen(int row, int column);  // a click or Enter
    void CellDoubleClicked(int row, int column);
    void CurrentRowChanged(int row);
    // A key or the wheel asks for rows beyond the first (Qt::TopEdge) or the last (Qt::BottomEdge).
    void EdgeReached(Qt::Edge edge);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

struct GridColumn {
    QString heading;
    int width;  // in characters
};

// A grid that keeps its cells itself.
class CellGrid : public CRowGridCtrl {
    Q_OBJECT

public:
    explicit CellGrid(const std::vector<GridColumn>& columns, QWidget* parent = nullptr);

    int RowCount() const { return cells_.rowCount(); }
    void InsertRow(int row, const QStringList& texts = {});
    void AppendRow(const QStringList& texts = {}) { InsertRow(RowCount(), texts); }

    QString CellText(int row, int column) const { return cells_.index(row, column).data().toString(); }
    void SetCellText(int row, int column, const QString& text);
    // An empty name removes the picture.
    void SetGridCellIcon(int row, int column, const QString& icon);

private:
    QStandardItemModel cells_;
};

}  // namespace quorvane::gui
