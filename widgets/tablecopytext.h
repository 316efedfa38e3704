#pragma once

// The clipboard texts of the tables: cells joined by tabs, rows ended by a
// line feed, the way spreadsheets paste them.

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// A block of rows nTop..nBottom over the given columns; fnCellText answers a
// cell's text (empty for a cell without an item). Every row, the last one
// included, ends with a line feed. Empty when there is no row or column.
QString BlockCopyText(int nTop, int nBottom, const QVector<int> &objColumns,
                      const std::function<QString(int, int)> &fnCellText);

// Cells in the order a view lists its selection, as {row, text}: a cell of
// the same row as the one before follows a tab, a cell of another row starts
// a new line; a final line feed ends the text. Empty for no cells.
QString IndexListCopyText(const QVector<QPair<int, QString>> &objCells);
