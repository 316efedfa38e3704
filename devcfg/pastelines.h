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

// The flattened text split at line feeds, empty lines kept. A text with an
// odd number of quotation marks holds one without a partner, which the
// quote rule would pair with a mark many lines on, merging every line in
// between and shifting the rest: such a text is split as it stands, one
// line per row, and *pLineByLine is set.
QStringList SplitPasteLines(const QString &strText, bool *pLineByLine = nullptr);
