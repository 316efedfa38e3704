#include "services/alarmrecords.h"

#include "app/msgtable.h"
#include "app/syspara.h"

#include <QSqlQuery>

const char *const g_pszAlarmSummaryConn = "ALARM_DATA_DB_AD";
const char *const g_pszAlarmPageConn = "ALARM_DATA_DB_R";

namespace {

constexpr int MSG_LEVEL_MAJOR = 156;
constexpr int LEVEL_COUNT = 3;
const char SQLITE_READ_ONLY[] = "QSQLITE_OPEN_READONLY";

} // namespace

QString AlarmDbFile()
{
    return GetDataPath() + QStringLiteral("/db_file/alarmdata.db");
}

QSqlDatabase AlarmReaderDb(const QString &strConnName)
{
    if (QSqlDatabase::contains(strConnName))
        return QSqlDatabase::database(strConnName, false);
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnName);
    objDb.setDatabaseName(AlarmDbFile());
    objDb.setConnectOptions(QString::fromLatin1(SQLITE_READ_ONLY));
    return objDb;
}

void SetAlarmReaderOnly(const QString &strConnName)
{
    QSqlDatabase objDb = QSqlDatabase::database(strConnName, false);
    if (objDb.isValid() && !objDb.isOpen())
        objDb.setConnectOptions(QString::fromLatin1(SQLITE_READ_ONLY));
}

QStringList AlarmLevelTexts(int nLevel)
{
    if (nLevel < 0 || nLevel >= LEVEL_COUNT)
        return {};
    QStringList objTexts;
    for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
        const QString &strText = GetMsgTextIn(MSG_LEVEL_MAJOR + nLevel, nLanguage);
        if (!strText.isEmpty() && !objTexts.contains(strText))
            objTexts << strText;
    }
    return objTexts;
}

int AlarmLevelOfText(const QString &strLevel)
{
    for (int nLevel = 0; nLevel < LEVEL_COUNT; ++nLevel) {
        if (AlarmLevelTexts(nLevel).contains(strLevel))
            return nLevel;
    }
    return -1;
}

QString AlarmCountSql()
{
    // One pass over the table for all four counters.
    QString strSql = QStringLiteral("SELECT ");
    const QString strLevel =
        QStringLiteral("count(CASE WHEN level IN (%1) AND (state_t == 'YES' OR state_c == 'NO') THEN 1 END), ");
    for (int nLevel = 0; nLevel < LEVEL_COUNT; ++nLevel) {
        QStringList objMarks;
        for (int i = 0; i < AlarmLevelTexts(nLevel).size(); ++i)
            objMarks << QStringLiteral("?");
        strSql += strLevel.arg(objMarks.join(QLatin1Char(',')));
    }
    strSql += QStringLiteral("count(CASE WHEN state_c == 'NO' THEN 1 END) FROM alarm_data");
    return strSql;
}

QVariantList AlarmCountValues()
{
    QVariantList objValues;
    for (int nLevel = 0; nLevel < LEVEL_COUNT; ++nLevel) {
        for (const QString &strText : AlarmLevelTexts(nLevel))
            objValues << strText;
    }
    return objValues;
}

bool CountAlarms(QSqlDatabase objDb, ALARM_COUNTS_S &stCounts)
{
    if (!objDb.isOpen() && !objDb.open())
        return false;
    QSqlQuery objQuery(objDb);
    objQuery.setForwardOnly(true);
    if (!objQuery.prepare(AlarmCountSql()))
        return false;
    for (const QVariant &objValue : AlarmCountValues())
        objQuery.addBindValue(objValue);
    if (!objQuery.exec() || !objQuery.next())
        return false;
    stCounts.nMajor = objQuery.value(0).toInt();
    stCounts.nMinor = objQuery.value(1).toInt();
    stCounts.nTip = objQuery.value(2).toInt();
    stCounts.nPending = objQuery.value(3).toInt();
    return true;
}

QString AlarmViewWhere(ALARM_VIEW_EN enView)
{
    return enView == ALARM_VIEW_ACTIVE ? QStringLiteral("WHERE state_t == ? OR state_c == ?")
                                       : QStringLiteral("WHERE state_t == ? AND state_c == ?");
}

QVariantList AlarmViewValues(ALARM_VIEW_EN enView)
{
    if (enView == ALARM_VIEW_ACTIVE)
        return {QStringLiteral("YES"), QStringLiteral("NO")};
    return {QStringLiteral("NO"), QStringLiteral("YES")};
}

QString AlarmViewOrder(ALARM_VIEW_EN enView)
{
    return enView == ALARM_VIEW_ACTIVE ? QStringLiteral("time_t desc") : QStringLiteral("time_r desc");
}
