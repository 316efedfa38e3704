#pragma once

// One table print or export job, read whole by the table printer and the
// spreadsheet writer, and the comparison rule both use to highlight rows.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct DATA_CONTENT_S
{
    QString html;              // a finished HTML document; printed unchanged when set
    QString fileName;          // target of a PDF or spreadsheet job
    QString sheetName;
    QString title;             // empty: no title line
    QString subTitle;          // empty: no second line
    QStringList subTitle1;     // grouping: first heading of group i
    QStringList subTitle2;     // grouping: second heading of group i
    QStringList columnNames;
    QList<int> columnWidths;   // pixels when printed, points in the worksheet
    QStringList content;       // rows joined by separator (groups by subSeparator)
    // The rows as lists of cells, written before content: no text of a
    // cell can move it to another column.
    QList<QStringList> rows;
    QString separator = ";";
    QString subSeparator = "|";
    int borderWidth = 1;
    bool numberType = true;
    bool showBorder = false;
    bool randomColor = false;
    QList<int> colorColumns;   // empty: every column is coloured
    int checkColumn = -1;      // -1: no highlighting
    QString checkType = "==";
    QString checkValue = "0";
    QString checkColor = "red";
    bool stretchLast = true;
    bool landscape = false;
    int marginLeft = 10;       // millimetres
    int marginTop = 12;
    int marginRight = 10;
    int marginBottom = 12;
};
Q_DECLARE_METATYPE(DATA_CONTENT_S)

// The highlighting test: opSpec is "op" or "op|type" (type int, float or
// double; anything else compares the UTF-8 bytes). "contains" ignores the type;
// an unknown operator is false.
bool CompareValue(const QString &value, const QString &opSpec, const QString &target);

// Whether the job has a row to write: in rows or in content.
bool HasJobRows(const DATA_CONTENT_S &stJob);

// A job groups its rows when both heading lists are non-empty and equally long.
bool IsGroupedContent(const QStringList &subTitle1, const QStringList &subTitle2);

// The cells of one row, at least nColumns of them: missing ones are empty.
// Writers use the first nColumns; the check cell may lie beyond them.
QStringList RowCells(const QString &strRow, const QString &strSeparator, int nColumns);

// Whether the row's check cell satisfies the job's highlight rule.
bool IsRowHighlighted(const DATA_CONTENT_S &stJob, const QStringList &objCells);
