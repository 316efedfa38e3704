#pragma once

// A small reader that loads a delimited text file into a table of text
// fields. It knows nothing about headers or numbers and does no quoting: a
// separator always ends a field, and fields keep their blanks.

#include <QList>
#include <QString>
#include <QStringList>

class CCsvReader
{
public:
    CCsvReader();

    // Reads the file through the named text codec (for example "gbk"),
    // replacing the rows read before. False when the file cannot be opened;
    // the earlier rows then stay.
    bool Load(const QString &strPath, const QString &strCodecName);

    int GetColumnCount(int nRow) const;
    QString GetCell(int nRow, int nColumn) const;

    // Fields of every non-empty line, in file order.
    QList<QStringList> lstRows;
    // "," unless the caller sets the separator its files are written with
    // (the locale's digit-group separator could split their decimals).
    QString strSeparator;

private:
    void SplitLine(const QString &strLine);
};
