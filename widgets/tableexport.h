#pragma once

// The one call through which a page exports a table: CSV file, spreadsheet
// file, PDF file or print with preview, and the CSV file writer.

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

enum EXPORT_KIND_EN : quint8 {
    EXPORT_CSV = 0,
    EXPORT_XLS = 1,
    EXPORT_PDF = 2,
    EXPORT_PRINT = 3,
};

// One CSV field: a text holding a comma, a double quote or a line break is
// quoted with its quotes doubled; any other text is written as it is.
QString CsvField(const QString &strText);
// The fields joined by commas.
QString CsvLine(const QStringList &objFields);
// The header line and one line per row.
QStringList CsvLines(const QStringList &objColumnNames, const QList<QStringList> &lstRows);

// Writes the lines as a CSV file, appending ".csv" to the name when it does
// not end so. False when the name or the lines are empty (the name is then
// emptied) or the file cannot be written (*pstrError says why); an earlier
// file of that name is replaced only by a complete new one.
bool WriteLinesToFile(QString &fileName, const QStringList &lines, QString *pstrError = nullptr);

// CSV files are written in GB18030 (GBK for every character GBK has);
// other files keep the stream's encoding.
void SetCsvCodec(const QString &fileName, QTextStream &stream);

// Exports by kind (EXPORT_KIND_EN) the rows, each a list of its cells.
// Asks for a file name when none is given (not for printing). Returns the
// name used, or an empty text when the user cancelled the file dialog. A
// failure to write or print is reported apart from that: *pstrError then
// holds the text to show (empty on success). A table without rows writes
// and prints nothing, asks for no name, and the text says so.
QString ExportTableData(quint8 kind, const QString &fileName, const QString &title, const QString &subTitle,
                        const QString &sheetName, const QList<QStringList> &rows, const QStringList &columnNames,
                        const QList<int> &columnWidths, QString *pstrError = nullptr);
