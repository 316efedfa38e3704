/*
 * Hands the file to a short Python script that prints the records as JSON, then turns that JSON
 * into string lists.
 */
#include "support/pythoncsv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QVariant>

QList<QStringList> ReadCsvWithPython(const QString &strFile, const QString &strSeparator, const QString &strEncoding,
                                     bool *pOk)
{
    // With -c, sys.argv[0] is "-c", so the file is argv[1]. newline='' leaves line breaks inside
    // quoted fields to the csv module, and json.dumps escapes non-ASCII text, so the output does
    // not depend on the locale.
    static const char *const s_pszScript = "import csv, json, sys\n"
                                           "with open(sys.argv[1], encoding=sys.argv[3], newline='') as f:\n"
                                           "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n";
    QList<QStringList> lstRows;
    if (pOk != nullptr)
        *pOk = false;
    // Debian's own interpreter: the first one on PATH may be another.
    QProcess objProc;
    objProc.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QString::fromLatin1(s_pszScript), strFile, strSeparator, strEncoding});
    // The exit code means something only after a normal exit, hence the order.
    if (!objProc.waitForFinished(30000) || objProc.exitStatus() != QProcess::NormalExit || objProc.exitCode() != 0) {
        qWarning("python csv: %s", objProc.readAllStandardError().constData());
        objProc.kill();
        objProc.waitForFinished(1000);
        return lstRows;
    }
    for (const QJsonValue &objRow : QJsonDocument::fromJson(objProc.readAllStandardOutput()).array())
        lstRows.append(objRow.toVariant().toStringList());
    // An empty file also gets here: no records, but true.
    if (pOk != nullptr)
        *pOk = true;
    return lstRows;
}
