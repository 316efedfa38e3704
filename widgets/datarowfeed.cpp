#include "widgets/datarowfeed.h"

#include <QMutexLocker>

void FeedJobRow(QMutex &objLock, DATA_CONTENT_S &stJob, const QString &strRow, const QString &strSubTitle1,
                const QString &strSubTitle2)
{
    if (strRow.isEmpty())
        return;
    QMutexLocker objLocker(&objLock);
    stJob.content << strRow;
    if (!strSubTitle1.isEmpty())
        stJob.subTitle1 << strSubTitle1;
    if (!strSubTitle2.isEmpty())
        stJob.subTitle2 << strSubTitle2;
}

bool TakeJobRows(QMutex &objLock, DATA_CONTENT_S &stJob, DATA_ROWS_S &stRows)
{
    QMutexLocker objLocker(&objLock);
    if (stJob.content.isEmpty() && stJob.rows.isEmpty())
        return false;
    stRows.rows.swap(stJob.rows);
    stRows.content.swap(stJob.content);
    stRows.subTitle1.swap(stJob.subTitle1);
    stRows.subTitle2.swap(stJob.subTitle2);
    return true;
}
