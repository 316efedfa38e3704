/*
 * Builds the markup of a print job's table as lists of pieces, working only from the job and the
 * rows handed in. The row functions write rows alone, so their output belongs between
 * HtmlTableHead and HtmlTableEnd. Grouped entries pass through HtmlDataRows, which splits rows
 * into cells, to HtmlCellRows, which writes them. The only state carried from call to call is the
 * row count that a caller of HtmlCellRows may pass in.
 */
#include "widgets/tablehtml.h"

namespace {

// A column with no entry in columnWidths gets the default value, 0, instead of an out-of-range
// access.
QString ColumnWidth(const DATA_CONTENT_S &stJob, int nColumn)
{
    return QString::number(stJob.columnWidths.value(nColumn));
}

} // namespace

QString HtmlText(const QString &strText)
{
    QString strOut;
    strOut.reserve(strText.size());
    // One pass over the source text, so the ampersand of an entity just written is not escaped
    // again: "a<b&c" becomes "a&lt;b&amp;c".
    for (const QChar cChar : strText) {
        if (cChar == '&')
            strOut += "&amp;";
        else if (cChar == '<')
            strOut += "&lt;";
        else if (cChar == '>')
            strOut += "&gt;";
        else
            strOut += cChar;
    }
    return strOut;
}

QString HtmlBorderText(int nBorderWidth)
{
    // The 'g' format drops trailing zeros: a width of 3 gives "1.5", a width of 2 gives "1".
    return QString::number(nBorderWidth * 0.5, 'g');
}

QStringList HtmlTableHead(const DATA_CONTENT_S &stJob)
{
    return {"<table border='" + HtmlBorderText(stJob.borderWidth) + "' cellspacing='0' cellpadding='3'>"};
}

QStringList HtmlTitleRows(const DATA_CONTENT_S &stJob)
{
    const QString strSpan = QString::number(stJob.columnNames.size());
    QStringList objPieces;
    if (!stJob.title.isEmpty()) {
        objPieces << "<tr>"
                  << "<td align='center' colspan='" + strSpan
                         + "' style='font-size:18px;font-weight:bold;'>" + HtmlText(stJob.title) + "</td>"
                  << "</tr>";
    }
    if (!stJob.subTitle.isEmpty()) {
        objPieces << "<tr>"
                  << "<td align='right' colspan='" + strSpan
                         + "' style='font-size:16px;font-weight:normal;'>" + HtmlText(stJob.subTitle) + "</td>"
                  << "</tr>";
    }
    return objPieces;
}

QStringList HtmlColumnRow(const DATA_CONTENT_S &stJob)
{
    const int nColumns = stJob.columnNames.size();
    if (nColumns < 1)
        return {};
    QStringList objPieces{"<tr bgcolor='lightgray'>"};
    for (int i = 0; i < nColumns; ++i) {
        // With stretchLast the last column asks for the full width and so takes what the fixed
        // columns leave over.
        const QString strWidth = (stJob.stretchLast && i == nColumns - 1) ? QString("100%") : ColumnWidth(stJob, i);
        objPieces << "<td width='" + strWidth + "' align='center'>" + HtmlText(stJob.columnNames.at(i)) + "</td>";
    }
    objPieces << "</tr>";
    return objPieces;
}

QStringList HtmlCellRows(const DATA_CONTENT_S &stJob, const QList<QStringList> &lstRows, int *pnTableRows)
{
    const int nColumns = stJob.columnNames.size();
    const QString strColor = HtmlText(stJob.checkColor);
    QStringList objPieces;
    // Each row makes one piece per cell plus its opening and closing tags: 10 rows of 3 columns
    // reserve 50. Pieces for table breaks come on top and merely let the list grow.
    objPieces.reserve(lstRows.size() * (nColumns + 2));
    for (const QStringList &objRow : lstRows) {
        // Padding works on a copy and comes before the highlight check, so that check and the
        // at(i) below find a cell for every column. Cells beyond the last column are not written.
        QStringList objCells = objRow;
        while (objCells.size() < nColumns)
            objCells << QString();
        const bool bHighlight = IsRowHighlighted(stJob, objCells);
        bool bNewTable = false;
        if (pnTableRows != nullptr) {
            // The break comes before the row that would exceed the limit: at a count of 500 the
            // table is closed, the count restarts at 0, and this row makes it 1. The caller keeps
            // the counter, so it runs on over several calls.
            bNewTable = *pnTableRows >= HTML_TABLE_ROWS;
            if (bNewTable) {
                objPieces << HtmlTableEnd() << HtmlTableHead(stJob);
                *pnTableRows = 0;
            }
            ++*pnTableRows;
        }
        objPieces << "<tr>";
        for (int i = 0; i < nColumns; ++i) {
            // A continued table has no header row to set its widths, so its first data row has to
            // do it.
            const bool bStretch = bNewTable && stJob.stretchLast && i == nColumns - 1;
            const QString strOpen = "<td width='" + (bStretch ? QString("100%") : ColumnWidth(stJob, i))
                                    + "' align='center' style='vertical-align:middle;'>";
            const QString strCell = HtmlText(objCells.at(i));
            if (bHighlight)
                objPieces << strOpen + "<font color='" + strColor + "'>" + strCell + "</font></td>";
            else
                objPieces << strOpen + strCell + "</td>";
        }
        objPieces << "</tr>";
    }
    return objPieces;
}

QStringList HtmlDataRows(const DATA_CONTENT_S &stJob, const QStringList &objRows)
{
    QList<QStringList> lstRows;
    lstRows.reserve(objRows.size());
    for (const QString &strRow : objRows)
        lstRows << RowCells(strRow, stJob.separator, 0);
    // No counter is passed, so these rows are never split over several tables.
    return HtmlCellRows(stJob, lstRows);
}

QStringList HtmlGroupRows(const DATA_CONTENT_S &stJob, const QStringList &objContent,
                          const QStringList &objSubTitle1, const QStringList &objSubTitle2)
{
    const QString strSpan = QString::number(stJob.columnNames.size());
    QStringList objPieces;
    for (int i = 0; i < objContent.size(); ++i) {
        objPieces << "<tr><td colspan='" + strSpan + "'></td></tr>";
        for (const QStringList *pHeadings : {&objSubTitle1, &objSubTitle2}) {
            // value(i) gives an empty text when a heading list is shorter than the content, and
            // that heading row is then left out.
            const QString strHeading = pHeadings->value(i);
            if (!strHeading.isEmpty())
                objPieces << "<tr><td align='left' colspan='" + strSpan + "'>" + HtmlText(strHeading) + "</td></tr>";
        }
        objPieces << HtmlColumnRow(stJob);
        // Empty parts are kept, so two separators in a row still produce a row, filled with empty
        // cells.
        objPieces << HtmlDataRows(stJob, objContent.at(i).split(stJob.subSeparator, Qt::KeepEmptyParts));
    }
    return objPieces;
}

QString HtmlTableEnd()
{
    return "</table>";
}
