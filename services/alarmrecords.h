#pragma once

// How the GUI reads the alarm table: the reader connections, the level of
// a row (stored as a level name in the language of the moment it was
// written, so both languages' names count), the counters of the summary and
// the where and order clauses of the active and history views. Every value
// a statement compares with is bound.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Readers of the GUI thread, each used by its own windows only.
extern const char *const g_pszAlarmSummaryConn; // "ALARM_DATA_DB_AD": summary and alarm chips
extern const char *const g_pszAlarmPageConn;    // "ALARM_DATA_DB_R": the alarm page

// The alarm database file under the data folder.
QString AlarmDbFile();

// The connection of that name, added on first use (read-only: readers must
// never create or change the file the core services own). Not opened here.
QSqlDatabase AlarmReaderDb(const QString &strConnName);
// Makes an existing connection of that name read-only before it is opened.
void SetAlarmReaderOnly(const QString &strConnName);

// The names a level (0 Major, 1 Minor, 2 Tip) is stored under, in both
// languages; empty for another level.
QStringList AlarmLevelTexts(int nLevel);
// The level a stored name stands for; -1 when it names none.
int AlarmLevelOfText(const QString &strLevel);

struct ALARM_COUNTS_S
{
    int nMajor = 0;
    int nMinor = 0;
    int nTip = 0;
    int nPending = 0;
    int Total() const { return nMajor + nMinor + nTip; }
};

// One statement reading the active rows (still triggered or not yet
// confirmed) grouped by level name and confirmation state; the counters are
// summed from its groups.
QString AlarmCountSql();
// Runs it; false (counts untouched) when the database cannot answer.
bool CountAlarms(QSqlDatabase objDb, ALARM_COUNTS_S &stCounts);

enum ALARM_VIEW_EN { ALARM_VIEW_ACTIVE = 0, ALARM_VIEW_HISTORY = 1 };
// "WHERE ..." with "?" placeholders, the values for them, and the order
// clause: active rows newest trigger first, finished rows latest recovery first.
QString AlarmViewWhere(ALARM_VIEW_EN enView);
QVariantList AlarmViewValues(ALARM_VIEW_EN enView);
QString AlarmViewOrder(ALARM_VIEW_EN enView);

// A row of alarm_data (its ten columns in their order) as the CSV export
// writes it: the trigger, confirmation and recovery times with a dot before
// their milliseconds ("2026-12-14 10:01:00.386", the table keeps a colon),
// and the snapshot without the blank that rows of earlier versions end with.
QStringList AlarmExportRow(QStringList lstRow);
