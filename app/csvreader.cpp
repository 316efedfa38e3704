/*
 * Loads a delimited text file into rows of fields: Load decodes it line by line, SplitLine cuts a
 * line and appends the row, and the getters read the table.
 */
#include "app/csvreader.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>

CCsvReader::CCsvReader()
    : strSeparator(QStringLiteral(","))
{
}

bool CCsvReader::Load(const QString &strPath, const QString &strCodecName)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QTextStream objStream(&objFile);
    // An unknown codec name leaves the stream at its default, UTF-8.
    if (QTextCodec *pCodec = QTextCodec::codecForName(strCodecName.toLatin1()))
        objStream.setCodec(pCodec);

    lstRows.clear();
    QString strLine;
    while (objStream.readLineInto(&strLine)) {
        if (!strLine.isEmpty())
            SplitLine(strLine);
    }
    return true;
}

void CCsvReader::SplitLine(const QString &strLine)
{
    QStringList objFields;
    int nPos = 0;
    // With the separator "," the line "a,,b," gives the three fields a, empty and b.
    for (;;) {
        const int nSep = strLine.indexOf(strSeparator, nPos);
        if (nSep < 0) {
            objFields.append(strLine.mid(nPos));
            break;
        }
        objFields.append(strLine.mid(nPos, nSep - nPos));
        nPos = nSep + strSeparator.size();
        // A separator at the very end of a line starts no further field.
        if (nPos >= strLine.size())
            break;
    }
    lstRows.append(objFields);
}

int CCsvReader::GetColumnCount(int nRow) const
{
    // Rows may differ in length, so the count belongs to one row; a row out of range has 0
    // columns.
    if (nRow < 0 || nRow >= lstRows.size())
        return 0;
    return lstRows.at(nRow).size();
}

QString CCsvReader::GetCell(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= lstRows.size())
        return QString();
    // value() gives an empty string for a column outside the row.
    return lstRows.at(nRow).value(nColumn);
}
