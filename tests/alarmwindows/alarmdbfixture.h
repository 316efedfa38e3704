#pragma once

// An alarm table in a temporary data folder, written with the sqlite3 tool
// (as another program would leave it), and the GUI readers' connections
// closed around each rewrite so they see the new file.

#include "app/syspara.h"
#include "services/alarmrecords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace alarmdb {

struct ROW_S
{
    quint32 nID;
    QString strName;
    QString strLevel;
    QString strStateT;
    QString strStateC;
    QString strTimeT;
    QString strTimeR = QString();
    QString strData = QString();
};

inline QString SqlText(const QString &strText)
{
    QString strQuoted = strText;
    strQuoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + strQuoted + QLatin1Char('\'');
}

inline void CloseReaders()
{
    for (const char *szName : {g_pszAlarmSummaryConn, g_pszAlarmPageConn}) {
        const QString strName = QString::fromLatin1(szName);
        if (QSqlDatabase::contains(strName))
            QSqlDatabase::database(strName, false).close();
    }
}

// Runs a script on the alarm file with the sqlite3 tool; its output lines.
inline QStringList Sqlite(const QString &strScript)
{
    QProcess objTool;
    objTool.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), AlarmDbFile()});
    objTool.write(strScript.toUtf8());
    objTool.closeWriteChannel();
    if (!objTool.waitForFinished(10000) || objTool.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(objTool.readAllStandardError())};
    return QString::fromUtf8(objTool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Replaces the alarm file by one holding these rows.
inline void WriteAlarmDb(const QList<ROW_S> &lstRows)
{
    CloseReaders();
    QFile::remove(AlarmDbFile());
    QString strScript = QStringLiteral(
        "create table alarm_data(id integer, name string, type string, level string, state_t string, "
        "state_c string, time_t datetime, time_c datetime, time_r datetime, data_s string);\nBEGIN;\n");
    for (const ROW_S &stRow : lstRows) {
        strScript += QStringLiteral("insert into alarm_data values(%1, %2, 'Process', %3, %4, %5, %6, %7, %8, %9);\n")
                         .arg(stRow.nID)
                         .arg(SqlText(stRow.strName), SqlText(stRow.strLevel), SqlText(stRow.strStateT),
                              SqlText(stRow.strStateC), SqlText(stRow.strTimeT),
                              SqlText(stRow.strStateC == QLatin1String("YES") ? stRow.strTimeT : QString()),
                              SqlText(stRow.strTimeR), SqlText(stRow.strData));
    }
    strScript += QStringLiteral("COMMIT;\n");
    const QStringList lstOut = Sqlite(strScript);
    QVERIFY2(lstOut.isEmpty(), qPrintable(lstOut.join('\n')));
}

inline void RemoveAlarmDb()
{
    CloseReaders();
    QFile::remove(AlarmDbFile());
}

// A file that is not a database.
inline void WriteGarbageDb()
{
    CloseReaders();
    QFile::remove(AlarmDbFile());
    QFile objFile(AlarmDbFile());
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write(QByteArray(4096, 'x'));
}

// A data folder with its db_file sub-folder for the life of the test.
class DataFolder
{
public:
    DataFolder()
    {
        QDir().mkpath(m_objDir.path() + QStringLiteral("/db_file"));
        g_stSysPara.DataPath.Set(m_objDir.path());
    }
    QString path() const { return m_objDir.path(); }

private:
    QTemporaryDir m_objDir;
};

} // namespace alarmdb
