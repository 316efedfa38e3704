#pragma once

// Column widths of a table that should fill its view: each column at least
// as wide as its contents and title need, the columns' nominal widths taken
// as their shares of the view, so an empty or sparse table does not huddle
// at the left of a wide view.

#include <QVector>

class QTableView;

// Widths for columns needing vecNeeded pixels, with nominal widths
// vecNominal, in a view nAvailable pixels wide: each column what it needs;
// the room left goes to the columns narrower than their nominal width, in
// proportion to what they lack of it, and once all have it, to the last
// column. A view too narrow for what the columns need scrolls.
QVector<int> FitColumnWidths(const QVector<int> &vecNeeded, const QVector<int> &vecNominal, int nAvailable);

// Sizes the view's columns so: what a column needs is the wider of its
// contents on the shown rows and its title. The last column then stretches
// with the view.
void FitTableColumns(QTableView *pView, const QVector<int> &vecNominal);

// Widths for columns needing vecNeeded pixels, with nominal widths
// vecNominal, in a view nAvailable pixels wide: each column the wider of
// what it needs and its nominal width; the room left is shared among the
// columns in proportion to those widths, so a wide view is filled evenly.
// A view too narrow scrolls.
QVector<int> SpreadColumnWidths(const QVector<int> &vecNeeded, const QVector<int> &vecNominal, int nAvailable);

// Sizes the view's shown columns so (SpreadColumnWidths, no nominal widths):
// each as wide as its contents on the shown rows and its title need, and the
// room left shared among them.
void SpreadTableColumns(QTableView *pView);
