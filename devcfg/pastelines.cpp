/*
 * Turns clipboard text into table rows, joining quoted cells that span two lines before the text
 * is split.
 */
#include "devcfg/pastelines.h"

QString FlattenQuotedCells(const QString &strText)
{
    QString strFlat = strText;
    int nFrom = 0;
    while (nFrom < strFlat.size()) {
        const int nOpen = strFlat.indexOf('"', nFrom);
        if (nOpen < 0)
            break;
        const int nClose = strFlat.indexOf('"', nOpen + 1);
        if (nClose < 0)
            break;
        const int nFeed = strFlat.indexOf('\n', nOpen + 1);
        if (nFeed >= 0 && nFeed < nClose) {
            // Blanks replace characters one for one, so the positions found stay valid: a quoted
            // b, line feed, c becomes " b c ". A second line feed in the cell still splits it.
            strFlat[nOpen] = ' ';
            strFlat[nFeed] = ' ';
            strFlat[nClose] = ' ';
        }
        nFrom = nClose + 1;
    }
    return strFlat;
}

QStringList SplitPasteLines(const QString &strText, bool *pLineByLine)
{
    const bool bUnpaired = strText.count('"') % 2 != 0;
    if (pLineByLine != nullptr)
        *pLineByLine = bUnpaired;
    // A spreadsheet ends its lines with CR LF; the CR would stay in the cell.
    QString strFlat = bUnpaired ? strText : FlattenQuotedCells(strText);
    strFlat.remove('\r');
    return strFlat.split('\n');
}
