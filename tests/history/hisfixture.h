#pragma once

// Helpers of the history tests: a movable clock, the log lines the core
// services write, and the day files read back with the sqlite3 tool.

#include "app/clock.h"
#include "services/hisdatanames.h"

#include <QDateTime>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace hisfixture {

// The time the clock seam gives while a test has installed FixedNow.
inline QDateTime &Now()
{
    static QDateTime s_objNow;
    return s_objNow;
}

inline QDateTime FixedNow()
{
    return Now();
}

inline void SetNow(const QString &strTime)
{
    Now() = QDateTime::fromString(strTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    SetClockSource(&FixedNow);
}

// The collected log lines. Port and service threads log too, so every
// access holds the lock.
struct LOG_S
{
    QMutex objLock;
    QStringList lstLines;
};

inline LOG_S &Log()
{
    static LOG_S s_stLog;
    return s_stLog;
}

inline void ClearLog()
{
    QMutexLocker objLocker(&Log().objLock);
    Log().lstLines.clear();
}

inline void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    QMutexLocker objLocker(&Log().objLock);
    Log().lstLines.append(strMsg);
}

inline int LogLinesWith(const QString &strText)
{
    QMutexLocker objLocker(&Log().objLock);
    int nCount = 0;
    for (const QString &strLine : qAsConst(Log().lstLines))
        nCount += strLine.contains(strText) ? 1 : 0;
    return nCount;
}

// Output lines of the sqlite3 tool on a file, "|" between columns.
inline QStringList SqliteLines(const QString &strFile, const QString &strSql)
{
    QProcess objTool;
    // The writer may hold the file for a moment: wait for it rather than fail.
    objTool.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), QStringLiteral("-separator"),
                                            QStringLiteral("|"), strFile, strSql});
    if (!objTool.waitForFinished(10000) || objTool.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(objTool.readAllStandardError())};
    return QString::fromUtf8(objTool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The same on the file of a day given as "yyyy-MM-dd".
inline QStringList DayLines(const QString &strDay, const QString &strSql)
{
    return SqliteLines(GetHisDataDbPath(QDate::fromString(strDay, Qt::ISODate)), strSql);
}

// "name|type|pk" of each column of a device's table in a day's file.
inline QStringList ColumnLines(const QString &strDay, quint32 nDeviceID)
{
    return DayLines(strDay, QStringLiteral("select name, type, pk from pragma_table_info('%1')")
                                .arg(GetHisDataTblName(nDeviceID)));
}

} // namespace hisfixture
