/*
 * Takes a table's rows and column names out as a CSV file, a spreadsheet, a PDF or a print.
 * ExportTableData checks the input, asks for a file name where one is needed and hands the job to
 * the writer of its kind. CSV is written here: all lines are built first and then saved together.
 * ExportTableData reports failures through the error text, since its return value is a file name
 * and no sign of success.
 */
#include "widgets/tableexport.h"

#include "app/csvtext.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "widgets/datacontent.h"
#include "widgets/dataprint.h"
#include "widgets/dataxls.h"
#include "widgets/exporterror.h"

#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

QString CsvField(const QString &strText)
{
    return CsvQuotedField(strText, QLatin1Char(','));
}

QString CsvLine(const QStringList &objFields)
{
    return CsvJoinFields(objFields, QLatin1Char(','));
}

QStringList CsvLines(const QStringList &objColumnNames, const QList<QStringList> &lstRows)
{
    QStringList objLines;
    objLines.reserve(lstRows.size() + 1);
    objLines << CsvLine(objColumnNames);
    for (const QStringList &objRow : lstRows)
        objLines << CsvLine(objRow);
    return objLines;
}

void SetCsvCodec(const QString &fileName, QTextStream &stream)
{
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseSensitive))
        stream.setCodec(CsvTextCodec());
}

// fileName is changed in place: a missing .csv is added, and an empty list of lines clears it.
bool WriteLinesToFile(QString &fileName, const QStringList &lines, QString *pstrError)
{
    if (fileName.isEmpty()) {
        SetExportError(pstrError, fileName);
        return false;
    }
    if (lines.isEmpty()) {
        SetExportError(pstrError, fileName);
        fileName.clear();
        return false;
    }
    // The test minds case, so Data.CSV becomes Data.CSV.csv, and SetCsvCodec below finds the
    // ending it looks for.
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseSensitive))
        fileName += ".csv";

    // The text goes to a temporary file that replaces the target only on commit(), so a failed
    // export leaves an older file as it was.
    QSaveFile objFile(fileName);
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        SetExportError(pstrError, fileName, objFile.errorString());
        return false;
    }
    QTextStream objStream(&objFile);
    SetCsvCodec(fileName, objStream);
    for (const QString &strLine : lines)
        objStream << strLine << '\n';
    // Pushes the buffered text out before the status is read; a write error could otherwise go
    // unseen here.
    objStream.flush();
    if (objStream.status() != QTextStream::Ok) {
        SetExportError(pstrError, fileName, objFile.errorString());
        objFile.cancelWriting();
        return false;
    }
    if (!objFile.commit()) {
        SetExportError(pstrError, fileName, objFile.errorString());
        return false;
    }
    return true;
}

QString ExportTableData(quint8 kind, const QString &fileName, const QString &title, const QString &subTitle,
                        const QString &sheetName, const QList<QStringList> &rows, const QStringList &columnNames,
                        const QList<int> &columnWidths, QString *pstrError)
{
    if (pstrError != nullptr)
        pstrError->clear();
    if (kind > EXPORT_PRINT)
        return fileName;
    // The same for every kind: no file with a header only, no empty preview.
    if (rows.isEmpty()) {
        SetExportEmpty(pstrError);
        return fileName;
    }

    DATA_CONTENT_S stJob;
    stJob.rows = rows;
    stJob.columnNames = columnNames;
    stJob.columnWidths = columnWidths;
    stJob.title = title;
    stJob.subTitle = subTitle;

    QString strName = fileName;
    if (strName.isEmpty() && kind != EXPORT_PRINT) {
        // Indexed by kind, so its order must follow the export kinds other than print.
        static const int s_arrFilterMsgs[] = {1276, 1277, 1278};
        // An empty name from the prompt ends the export with no error set.
        strName = PromptSaveFile(nullptr, GetMsgText(1279), FILE_KIND_EXPORT, QString(), GetMsgText(s_arrFilterMsgs[kind]));
        if (strName.isEmpty())
            return QString();
    }
    stJob.fileName = strName;
    stJob.sheetName = sheetName;

    switch (kind) {
    case EXPORT_CSV:
        // strName comes back with any .csv added, so the caller gets the name used for the file.
        WriteLinesToFile(strName, CsvLines(columnNames, rows), pstrError);
        break;
    case EXPORT_XLS:
        ExportTableXls(stJob, pstrError);
        break;
    case EXPORT_PDF:
        ExportTablePdf(stJob, pstrError);
        break;
    default:
        PrintTableData(stJob, pstrError);
        break;
    }
    return strName;
}
