#pragma once

// Rows a producer feeds to a running table writer (the printer, the
// spreadsheet writer) while it writes: they wait in the job's content and
// group headings, guarded by the writer's lock, until the writer takes them.

#include "widgets/datacontent.h"

#include <QStringList>

class QMutex;

// Adds one row, and its group headings where given; an empty row is dropped.
void FeedJobRow(QMutex &objLock, DATA_CONTENT_S &stJob, const QString &strRow, const QString &strSubTitle1,
                const QString &strSubTitle2);

struct DATA_ROWS_S
{
    QList<QStringList> rows;
    QStringList content;
    QStringList subTitle1;
    QStringList subTitle2;
};

// Moves the waiting rows (lists of cells and joined ones) and headings out
// of the job; false when no row waits.
bool TakeJobRows(QMutex &objLock, DATA_CONTENT_S &stJob, DATA_ROWS_S &stRows);
