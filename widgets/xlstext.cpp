/*
 * Builds the text of an XML spreadsheet in pieces that are joined in file order: head, document
 * properties, styles, table start, rows, end. XlsTableText leaves the sheet and table open for the
 * rows, and XlsEndText closes them together with the workbook. Cells refer to styles by ID, so
 * XlsStyleText has to be given the same job as the row functions. The colour index is passed by
 * reference through the row functions, so that row colours run on from one block to the next.
 */
#include "widgets/xlstext.h"

#include <cmath>

// The position in this table is the number at the end of an s_color_ style ID: XlsStyleText
// defines the style, XlsCellRowsText refers to it.
const char *const g_apszXlsRowColors[XLS_ROW_COLOR_NUM] = {
    "#FF99CC", "#FFCC99", "#FF8080", "#8DB4E2", "#EBF1DE",
    "#CC99FF", "#99CC00", "#99CCFF", "#FFFF00", "#FF6600",
};

namespace {

// Tells which code points an XML 1.0 file may hold. A forbidden one makes the file unreadable to a
// parser even in escaped form, which is why EscapeXml drops it.
bool IsXmlChar(uint nCode)
{
    return nCode == 0x9 || nCode == 0xA || nCode == 0xD || (nCode >= 0x20 && nCode <= 0xD7FF)
           || (nCode >= 0xE000 && nCode <= 0xFFFD) || (nCode >= 0x10000 && nCode <= 0x10FFFF);
}

// Looks at each source character once, so the ampersand of an escape just written is not escaped
// again. Quotes need escaping only inside an attribute value, hence bQuote. The letter A, code 0x1
// and the letter B come out as AB.
QString EscapeXml(const QString &strText, bool bQuote)
{
    QString strOut;
    strOut.reserve(strText.size() + 8);
    const int nSize = strText.size();
    for (int i = 0; i < nSize; ++i) {
        const QChar cChar = strText.at(i);
        uint nCode = cChar.unicode();
        // A surrogate pair stands for one code point above 0xFFFF, which is allowed, so both
        // halves are copied together and the index moves past the second. Tested singly, they
        // would both be dropped.
        if (cChar.isHighSurrogate() && i + 1 < nSize && strText.at(i + 1).isLowSurrogate()) {
            strOut += cChar;
            strOut += strText.at(++i);
            continue;
        }
        // A surrogate that gets here has no partner and would make the text invalid.
        if (cChar.isSurrogate() || !IsXmlChar(nCode))
            continue;
        if (cChar == '&')
            strOut += QLatin1String("&amp;");
        else if (cChar == '<')
            strOut += QLatin1String("&lt;");
        else if (cChar == '>')
            strOut += QLatin1String("&gt;");
        else if (bQuote && cChar == '"')
            strOut += QLatin1String("&quot;");
        else
            strOut += cChar;
    }
    return strOut;
}

// Puts the borders between the opening and the body of a style; when borders are off that part is
// empty and the two simply join.
QString BorderedStyle(const DATA_CONTENT_S &stJob, const QString &strOpen, const QString &strBody,
                      const QString &strClose)
{
    return strOpen + XlsBorderText(stJob) + strBody + strClose;
}

QString MergedRow(const DATA_CONTENT_S &stJob, const QString &strHeight, const QString &strStyle,
                  const QString &strText)
{
    // MergeAcross counts the cells added to the first one, so a table of 5 columns needs 4.
    return "   <Row ss:AutoFitHeight=\"0\" ss:Height=\"" + strHeight + "\">\n"
           "    <Cell ss:MergeAcross=\"" + QString::number(stJob.columnNames.size() - 1) + "\" ss:StyleID=\""
           + strStyle + "\"><Data ss:Type=\"String\">" + XmlText(strText) + "</Data></Cell>\n"
           "   </Row>";
}

} // namespace

QString XmlText(const QString &strText)
{
    return EscapeXml(strText, false);
}

QString XmlAttr(const QString &strText)
{
    return EscapeXml(strText, true);
}

// Chooses the type so that a sheet does not spoil codes that look like numbers. 007 stays text and
// keeps its zeros, 0.5 passes on to the number test, and 12.5 is a number only with bNumberType
// set. Empty text fails the conversion and stays a string.
QString XlsCellType(const QString &strText, bool bNumberType)
{
    // Has to come before the leading-zero rule, which would make a lone 0 text; it is a number
    // even without bNumberType.
    if (strText == QLatin1String("0"))
        return "Number";
    if (strText.startsWith('0') && !strText.startsWith(QLatin1String("0.")))
        return "String";
    if (!bNumberType)
        return "String";
    bool bOk = false;
    // The upper bound is exclusive: 2147483646 is stored as a number, 2147483647 as text.
    const double fValue = strText.toDouble(&bOk);
    // Not-a-number and infinities read as numbers but no sheet stores them.
    return (bOk && std::isfinite(fValue) && fValue < 2147483647.0) ? QString("Number") : QString("String");
}

QString XlsHeadText()
{
    return "<?xml version=\"1.0\"?>\n"
           "<?mso-application progid=\"Xls.Sheet\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
           " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n";
}

// The creation time is escaped but otherwise written as given, so its format is up to the caller.
QString XlsDocumentText(const QString &strCreated)
{
    return " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
           "  <LastAuthor></LastAuthor>\n"
           "  <Created>" + XmlText(strCreated) + "</Created>\n"
           "  <Version>11.6360</Version>\n"
           " </DocumentProperties>\n"
           " <OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
           "  <AllowPNG/>\n"
           " </OfficeDocumentSettings>\n"
           " <XlsWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
           "  <WindowHeight>9795</WindowHeight>\n"
           "  <WindowWidth>21435</WindowWidth>\n"
           "  <WindowTopX>120</WindowTopX>\n"
           "  <WindowTopY>75</WindowTopY>\n"
           "  <ProtectWindows>False</ProtectWindows>\n"
           " </XlsWorkbook>\n";
}

QString XlsBorderText(const DATA_CONTENT_S &stJob)
{
    // Either setting alone turns borders off. The empty result lets BorderedStyle join it in
    // without a test.
    if (stJob.borderWidth <= 0 || !stJob.showBorder)
        return QString();
    const QString strWeight = QString::number(stJob.borderWidth);
    QString strText = "  <Borders>\n";
    for (const char *pszPosition : {"Bottom", "Left", "Right", "Top"}) {
        strText += QString("   <Border ss:Position=\"") + pszPosition
                   + "\" ss:LineStyle=\"Continuous\" ss:Weight=\"" + strWeight + "\"/>\n";
    }
    return strText + "  </Borders>\n";
}

// Defines the style IDs that the table and row functions use. The borders are written into the
// title, subtitle, normal, red and colour styles alike, while Default has none, so a cell without
// a style ID is drawn plain.
QString XlsStyleText(const DATA_CONTENT_S &stJob)
{
    const QString strCentre = "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>\n";
    QString strText = " <Styles>\n"
                      "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
                      + strCentre
                      + "   <Borders/>\n"
                        "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\"#000000\"/>\n"
                        "   <Interior/>\n"
                        "   <NumberFormat/>\n"
                        "   <Protection/>\n"
                        "  </Style>\n";
    strText += BorderedStyle(stJob, "  <Style ss:ID=\"s_title\">\n" + strCentre,
                             "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"15\" ss:Color=\"#000000\" ss:Bold=\"1\"/>\n",
                             "  </Style>\n");
    strText += BorderedStyle(stJob,
                             "  <Style ss:ID=\"s_subtitle\">\n"
                             "   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\n",
                             "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\"#000000\" ss:Bold=\"0\"/>\n",
                             "  </Style>\n");
    strText += BorderedStyle(stJob, "  <Style ss:ID=\"s_normal\">\n" + strCentre, QString(), " </Style>\n");
    // The font goes in as the closing part, which gives the same text because the body is empty.
    // The colour stands inside quotes and therefore passes through XmlAttr.
    strText += BorderedStyle(stJob, "  <Style ss:ID=\"s_red\">\n", QString(),
                             "  <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\""
                                 + XmlAttr(stJob.checkColor) + "\" ss:Bold=\"0\"/>\n </Style>\n");
    // Colour styles are written only for jobs with randomColor, the one case in which
    // XlsCellRowsText refers to them.
    if (stJob.randomColor) {
        for (int n = 0; n < XLS_ROW_COLOR_NUM; ++n) {
            strText += BorderedStyle(stJob, "  <Style ss:ID=\"s_color_" + QString::number(n) + "\">\n" + strCentre,
                                     QString("   <Interior ss:Color=\"") + g_apszXlsRowColors[n]
                                         + "\" ss:Pattern=\"Solid\"/>\n",
                                     " </Style>\n");
        }
    }
    return strText + " </Styles>\n";
}

// Ends with the table still open; the column row and data rows must follow before XlsEndText.
QString XlsTableText(const DATA_CONTENT_S &stJob)
{
    const int nColumns = stJob.columnNames.size();
    QString strText = " <Worksheet ss:Name=\"" + XmlAttr(stJob.sheetName) + "\">\n"
                      "  <Table ss:ExpandedColumnCount=\"" + QString::number(nColumns) + "\" x:FullColumns=\"1\"\n"
                      "   x:FullRows=\"1\" ss:DefaultColumnWidth=\"54\" ss:DefaultRowHeight=\"18\">\n";
    // Reading by value() gives a default width when columnWidths is shorter than columnNames,
    // where direct indexing would run past the end.
    for (int i = 0; i < nColumns; ++i)
        strText += "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"" + QString::number(stJob.columnWidths.value(i)) + "\"/>\n";
    if (!stJob.title.isEmpty())
        strText += MergedRow(stJob, "22", "s_title", stJob.title);
    if (!stJob.subTitle.isEmpty())
        strText += MergedRow(stJob, "18", "s_subtitle", stJob.subTitle);
    return strText;
}

QString XlsColumnRowText(const DATA_CONTENT_S &stJob)
{
    // Without column names no row is written, not even an empty one.
    if (stJob.columnNames.isEmpty())
        return QString();
    QString strText = "   <Row ss:AutoFitHeight=\"0\">\n";
    for (const QString &strName : stJob.columnNames)
        strText += "    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">" + XmlText(strName) + "</Data></Cell>\n";
    return strText + "   </Row>\n";
}

// Writes exactly one cell per column name. With 3 columns, a row of 2 cells gets an empty third,
// and the last two of a row of 5 are not written. nColorIndex must come in between 0 and
// XLS_ROW_COLOR_NUM - 1, since it goes straight into a style ID.
QString XlsCellRowsText(const DATA_CONTENT_S &stJob, const QList<QStringList> &lstRows, int &nColorIndex)
{
    const int nColumns = stJob.columnNames.size();
    QString strText;
    for (const QStringList &objRow : lstRows) {
        // A copy, because the padding below must not touch the caller's rows.
        QStringList objCells = objRow;
        while (objCells.size() < nColumns)
            objCells << QString();
        strText += QLatin1String("   <Row ss:AutoFitHeight=\"0\">\n");
        if (stJob.randomColor) {
            const QString strColor = "s_color_" + QString::number(nColorIndex);
            for (int i = 0; i < nColumns; ++i) {
                const QString &strCell = objCells.at(i);
                // An empty colorColumns means that the whole row is coloured; otherwise columns
                // not listed get the normal style.
                const bool bColored = stJob.colorColumns.isEmpty() || stJob.colorColumns.contains(i);
                strText += "    <Cell ss:StyleID=\"" + (bColored ? strColor : QString("s_normal")) + "\"><Data ss:Type=\""
                           + XlsCellType(strCell, stJob.numberType) + "\">" + XmlText(strCell) + "</Data></Cell>\n";
            }
            // Advances once per row and returns to 0 after the last colour. The caller's variable
            // changes, so the next block goes on with the next colour.
            nColorIndex = (nColorIndex + 1) % XLS_ROW_COLOR_NUM;
        } else {
            // Reached only without row colours, so a job with randomColor shows no highlighting. A
            // highlighted row takes s_red even with borders on, and that style carries the borders
            // itself; with neither, the cells name no style.
            QString strStyle;
            if (IsRowHighlighted(stJob, objCells))
                strStyle = " ss:StyleID=\"s_red\"";
            else if (stJob.showBorder)
                strStyle = " ss:StyleID=\"s_normal\"";
            for (int i = 0; i < nColumns; ++i) {
                const QString &strCell = objCells.at(i);
                strText += "    <Cell" + strStyle + "><Data ss:Type=\"" + XlsCellType(strCell, stJob.numberType) + "\">"
                           + XmlText(strCell) + "</Data></Cell>\n";
            }
        }
        strText += QLatin1String("   </Row>\n");
    }
    return strText;
}

// Turns raw text rows into cell lists and leaves padding, styles and colour counting to
// XlsCellRowsText.
QString XlsDataRowsText(const DATA_CONTENT_S &stJob, const QStringList &objRows, int &nColorIndex)
{
    QList<QStringList> lstRows;
    lstRows.reserve(objRows.size());
    for (const QString &strRow : objRows)
        lstRows << RowCells(strRow, stJob.separator, 0);
    return XlsCellRowsText(stJob, lstRows, nColorIndex);
}

// Writes one block per entry of objContent: a blank row, up to two headings, the column names and
// the data rows. With row colours on, a first block of 3 rows starting at colour 0 makes the
// second start at 3; headings and column names use up no colour.
QString XlsGroupRowsText(const DATA_CONTENT_S &stJob, const QStringList &objContent,
                         const QStringList &objSubTitle1, const QStringList &objSubTitle2, int &nColorIndex)
{
    QString strText;
    for (int i = 0; i < objContent.size(); ++i) {
        strText += "   <Row ss:AutoFitHeight=\"0\">\n   </Row>";
        for (const QStringList *pHeadings : {&objSubTitle1, &objSubTitle2}) {
            // A heading list shorter than objContent yields an empty string here, and that heading
            // row is left out.
            const QString strHeading = pHeadings->value(i);
            if (!strHeading.isEmpty())
                strText += MergedRow(stJob, "18", "s_subtitle", strHeading);
        }
        strText += XlsColumnRowText(stJob);
        // Empty parts are kept, so two separators in a row still produce a row between them.
        strText += XlsDataRowsText(stJob, objContent.at(i).split(stJob.subSeparator, Qt::KeepEmptyParts), nColorIndex);
    }
    return strText;
}

QString XlsEndText(const DATA_CONTENT_S &stJob)
{
    // The explicit QString makes the plus signs join text; the orientation choice is a plain char
    // pointer, which cannot be added to a literal.
    return QString("  </Table>\n"
                   "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
                   "   <PageSetup>\n")
           + (stJob.landscape ? "    <Layout x:Orientation=\"Landscape\"/>\n" : "")
           + "    <Header x:Margin=\"0.3\"/>\n"
             "    <Footer x:Margin=\"0.3\"/>\n"
             "    <PageMargins x:Bottom=\"0.75\" x:Left=\"0.7\" x:Right=\"0.7\" x:Top=\"0.75\"/>\n"
             "   </PageSetup>\n"
             "   <Unsynced/>\n"
             "   <Selected/>\n"
             "   <ProtectObjects>False</ProtectObjects>\n"
             "   <ProtectScenarios>False</ProtectScenarios>\n"
             "  </WorksheetOptions>\n"
             " </Worksheet>\n"
             "</Workbook>\n";
}
