/*
 * Gives the GUI its view of the alarm_data table: named SQLite connections opened read-only,
 * counters, the clauses of the two alarm views, and rows reshaped for export. CountAlarms opens
 * its connection on demand, runs the grouped statement and maps stored level names back to numbers
 * through the message table. The where clause and its bound values come from separate functions,
 * so a caller must pass both the same view, as the values fill the placeholders by position.
 */
#include "services/alarmrecords.h"

#include "app/msgtable.h"
#include "app/syspara.h"

#include <QRegularExpression>
#include <QSqlQuery>

const char *const g_pszAlarmSummaryConn = "ALARM_DATA_DB_AD";
const char *const g_pszAlarmPageConn = "ALARM_DATA_DB_R";

namespace {

// The names of the three levels are consecutive messages starting at this ID, so level 2 reads
// message 158.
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
    // SQLite connect options are read when the connection opens, so one that is already open is
    // left alone.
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
        // A word shared by both languages is listed once. Skipping empty texts keeps a row with an
        // empty level from matching a level whose name is missing.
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
    // Only the active rows are read, one group per stored level name and
    // confirmation state; the level names are matched here, in both languages.
    return QStringLiteral("SELECT level, state_c, count(*) FROM alarm_data "
                          "WHERE state_t == 'YES' OR state_c == 'NO' GROUP BY level, state_c");
}

bool CountAlarms(QSqlDatabase objDb, ALARM_COUNTS_S &stCounts)
{
    if (!objDb.isOpen() && !objDb.open())
        return false;
    QSqlQuery objQuery(objDb);
    objQuery.setForwardOnly(true);
    if (!objQuery.exec(AlarmCountSql()))
        return false;
    ALARM_COUNTS_S stNew;
    // The order of these pointers is the level number returned by AlarmLevelOfText, so the two
    // must change together.
    int *const arrLevels[LEVEL_COUNT] = {&stNew.nMajor, &stNew.nMinor, &stNew.nTip};
    while (objQuery.next()) {
        const int nRows = objQuery.value(2).toInt();
        const int nLevel = AlarmLevelOfText(objQuery.value(0).toString());
        // A group with an unknown level name is left out of the level counters, yet still counts
        // as pending below. Groups of 2 unconfirmed and 3 confirmed Major rows give nMajor 5 and
        // nPending 2.
        if (nLevel >= 0)
            *arrLevels[nLevel] += nRows;
        if (objQuery.value(1).toString() == QLatin1String("NO"))
            stNew.nPending += nRows;
    }
    stCounts = stNew;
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

QStringList AlarmExportRow(QStringList lstRow)
{
    static const QRegularExpression s_objMsTime(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d):(\\d{3})$"));
    constexpr int FIRST_TIME_COLUMN = 6;
    constexpr int SNAPSHOT_COLUMN = 9;
    // Covers columns 6 to 8. A cell that does not match the whole pattern, such as an empty
    // recovery time, stays as it is.
    for (int i = FIRST_TIME_COLUMN; i < SNAPSHOT_COLUMN && i < lstRow.size(); ++i)
        lstRow[i].replace(s_objMsTime, QStringLiteral("\\1.\\2"));
    if (lstRow.size() > SNAPSHOT_COLUMN) {
        QString &strSnapshot = lstRow[SNAPSHOT_COLUMN];
        while (strSnapshot.endsWith(QLatin1Char(' ')))
            strSnapshot.chop(1);
    }
    return lstRow;
}
