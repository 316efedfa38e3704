/*
 * Opens the day files as named Qt SQLite connections and lists the data columns of a device's
 * table. Qt's connection registry, keyed by name, is the state shared between the calls. A caller
 * builds the name, opens, queries, and closes under the same name once its handles are gone.
 */
#include "curves/hisdayfile.h"

#include "services/hisdatanames.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

QString HisDayConnName(const QString &strPrefix, const QDate &objDay)
{
    return strPrefix + GetHisDataDayText(objDay);
}

QSqlDatabase OpenHisDayDb(const QString &strConn, const QDate &objDay)
{
    const QString strPath = GetHisDataDbPath(objDay);
    if (!QFileInfo::exists(strPath))
        return QSqlDatabase();
    if (!QSqlDatabase::contains(strConn)) {
        QSqlDatabase objNew = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConn);
        objNew.setDatabaseName(strPath);
        // The recorder writes today's file meanwhile: a reader never writes and
        // waits only briefly for it.
        objNew.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
    }
    // False keeps database() from opening by itself, so the open is tried just once here. When it
    // fails the handle may be valid yet closed, hence both tests in HisDayDataColumns.
    QSqlDatabase objDb = QSqlDatabase::database(strConn, false);
    if (!objDb.isOpen())
        objDb.open();
    return objDb;
}

void CloseHisDayDb(const QString &strConn)
{
    if (QSqlDatabase::contains(strConn))
        QSqlDatabase::removeDatabase(strConn);
}

QString QuotedHisName(const QString &strName)
{
    QString strQuoted = strName;
    // An inner quote is doubled, as SQL wants: a"b becomes "a""b".
    strQuoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + strQuoted + QLatin1Char('"');
}

QStringList HisDayDataColumns(const QSqlDatabase &objDb, quint32 nDeviceID)
{
    QStringList lstColumns;
    if (!objDb.isValid() || !objDb.isOpen() || nDeviceID == 0)
        return lstColumns;
    QSqlQuery objQuery(objDb);
    objQuery.setForwardOnly(true);
    if (!objQuery.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuotedHisName(GetHisDataTblName(nDeviceID)))))
        return lstColumns;
    while (objQuery.next()) {
        const QString strName = objQuery.value(1).toString();
        if (HisDataColDataID(strName) != 0)
            lstColumns.append(strName);
    }
    return lstColumns;
}
