#pragma once

// How the table chips share their width among the shown columns, so that a
// chip at its default size shows every column instead of hiding some behind
// a scroll bar. Pure arithmetic over widths, no widget.

#include <QVector>

struct CHIP_COLUMN_FIT_S
{
    int nWanted;   // width the header title and the cells ask for
    int nLeast;    // width it gives way to first, together with the others
    int nFloor;    // width it keeps until nothing else can give
    bool bStretch; // takes a share of the width left over
};

// Widths for the columns in a table nAvailable pixels wide, together exactly
// nAvailable (as long as that is not negative). When the wanted widths fit,
// every column gets its wanted width and the stretching ones share the rest
// (the last column when none stretches). Otherwise the columns step down
// from their wanted widths towards their least widths, then towards their
// floors, then below, each step shared among the columns in proportion to
// what each can give in it.
QVector<int> FitChipColumns(const QVector<CHIP_COLUMN_FIT_S> &vecColumns, int nAvailable);
