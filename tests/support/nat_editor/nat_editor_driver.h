#pragma once

#include <QAbstractItemView>
#include <QDialog>

// Working the NAT strategy editor. Rows count from 0.
namespace quorvane::test {

inline constexpr int kLocalColumn = 1;
inline constexpr int kGlobalColumn = 2;

// Turns to the page with this title, and gives its grid.
QAbstractItemView& TurnToPage(QDialog& editor, const QString& title);

// Picks the named object for a cell.
void PickObject(QAbstractItemView& grid, int row, int column, const QString& name);

// Fills a row, which is added first if the grid lacks it.
void Assign(QAbstractItemView& grid, int row, const QString& local, const QString& global);

}  // namespace quorvane::test
