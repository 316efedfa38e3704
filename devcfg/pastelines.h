#pragma once

// Clipboard text as the data-point tables paste it: one value per line.
// Spreadsheets copy a cell that holds a line break as a quoted text; such a
// cell is flattened so that it pastes into one row.

#include <QString>
#include <QStringList>

// Within each pair of quotation marks whose text holds a line feed, the two
// marks and the first line feed become blanks; quoted texts without a line
// feed keep their marks.
QString FlattenQuotedCells(const QString &strText);

// The flattened text split at line feeds, empty lines kept.
QStringList SplitPasteLines(const QString &strText);
