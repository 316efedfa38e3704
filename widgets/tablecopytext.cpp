/*
 * Builds the text of copied table cells, either from a full block of rows and columns or from a
 * loose list of cells.
 */
#include "widgets/tablecopytext.h"

QString BlockCopyText(int nTop, int nBottom, const QVector<int> &objColumns,
                      const std::function<QString(int, int)> &fnCellText)
{
    QString strText;
    if (nTop > nBottom || objColumns.isEmpty())
        return strText;
    for (int nRow = nTop; nRow <= nBottom; ++nRow) {
        for (int i = 0; i < objColumns.size(); ++i) {
            if (i > 0)
                strText += QLatin1Char('\t');
            strText += fnCellText(nRow, objColumns[i]);
        }
        strText += QLatin1Char('\n');
    }
    return strText;
}

QString IndexListCopyText(const QVector<QPair<int, QString>> &objCells)
{
    QString strText;
    if (objCells.isEmpty())
        return strText;
    int nPrevRow = objCells.first().first;
    for (int i = 0; i < objCells.size(); ++i) {
        const QPair<int, QString> &objCell = objCells[i];
        // Only the cell just before is compared, so a row met again later starts a new line. The
        // cells {0, a}, {0, b}, {1, c} give a, tab, b, line feed, c.
        if (i > 0)
            strText += objCell.first == nPrevRow ? QLatin1Char('\t') : QLatin1Char('\n');
        strText += objCell.second;
        nPrevRow = objCell.first;
    }
    strText += QLatin1Char('\n');
    return strText;
}
