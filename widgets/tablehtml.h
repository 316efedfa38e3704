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
// One table row per entry, exactly one cell per column.
QStringList HtmlDataRows(const DATA_CONTENT_S &stJob, const QStringList &objRows);
// Grouped entries: a spacer row, the group's headings, the header row and
// the entry's rows (split at the job's sub-separator), for each entry.
QStringList HtmlGroupRows(const DATA_CONTENT_S &stJob, const QStringList &objContent,
                          const QStringList &objSubTitle1, const QStringList &objSubTitle2);
QString HtmlTableEnd();
