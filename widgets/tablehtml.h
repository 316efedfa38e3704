#pragma once

// The HTML table of a print job, as a list of pieces (one per tag or cell)
// that joined with nothing between them give the document. Texts from the
// job are written with &, < and > as character entities.

#include "widgets/datacontent.h"

QString HtmlText(const QString &strText);

// The table's border attribute: half the job's border width, shortest form.
QString HtmlBorderText(int nBorderWidth);

// The table tag.
QStringList HtmlTableHead(const DATA_CONTENT_S &stJob);
// The title and sub-title rows, each only when its text is set.
QStringList HtmlTitleRows(const DATA_CONTENT_S &stJob);
// The column header row; nothing without columns.
QStringList HtmlColumnRow(const DATA_CONTENT_S &stJob);
// Rows of one table at most, before the next rows go into a table of their
// own right under it: the text document draws the border of a table on
// every page it spans each time it draws one of them, so one table over
// hundreds of pages takes that many times longer to print.
constexpr int HTML_TABLE_ROWS = 500;

// One table row per list of cells, exactly one cell per column (missing
// cells are empty). With pnTableRows, the rows the open table already
// holds: every HTML_TABLE_ROWS rows the table is closed and a new one
// begun, whose first row stretches its last column as the header row does.
QStringList HtmlCellRows(const DATA_CONTENT_S &stJob, const QList<QStringList> &lstRows, int *pnTableRows = nullptr);
// The same for rows whose cells are joined by the job's separator.
QStringList HtmlDataRows(const DATA_CONTENT_S &stJob, const QStringList &objRows);
// Grouped entries: a spacer row, the group's headings, the header row and
// the entry's rows (split at the job's sub-separator), for each entry.
QStringList HtmlGroupRows(const DATA_CONTENT_S &stJob, const QStringList &objContent,
                          const QStringList &objSubTitle1, const QStringList &objSubTitle2);
QString HtmlTableEnd();
