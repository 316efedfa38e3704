#pragma once

// Rules of the history windows kept apart from the widgets: the time-of-day
// window as a where clause, the save interval typed in, the date ranges of
// the curve viewer, the thinning of long curves and the replay of exported
// history files.

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QVector>

#include <vector>

// The clause with its where keyword and the values of its "?" placeholders.
struct HIS_WHERE_S
{
    QString strSql;
    QVariantList lstValues;
};

// "where 1=1" with the window off; else the rows of the day whose time text
// lies between the window's start and end, both included (whole seconds).
HIS_WHERE_S HisWindowWhere(const QDate &objDay, bool bWindowOn, const QTime &objBegin, const QTime &objEnd);
// "hh:mm:ss~hh:mm:ss".
QString HisWindowTip(const QTime &objBegin, const QTime &objEnd);

// One query giving, for each quoted column in turn, its maximum, minimum
// and average read as numbers over the rows of the where clause.
QString HisSummarySql(const QStringList &lstQuotedColumns, const QString &strQuotedTable, const QString &strWhere);
// Columns per summary query: three results each stay below the database's
// limit of 2000 result columns.
constexpr int HIS_SUMMARY_CHUNK = 600;

// The largest interval whose milliseconds still fit the timer's signed 32 bits.
constexpr quint32 HIS_INTVL_MAX_SECS = 2147483;
// The interval typed in seconds; 0 when it is no number, 0 or beyond the maximum.
quint32 ParseHisIntvl(const QString &strText);

// The range types of the curve viewer, in the order of its box.
enum HIS_RANGE_TYPE_EN { HIS_RANGE_TODAY = 0, HIS_RANGE_7DAYS, HIS_RANGE_1MONTH, HIS_RANGE_3MONTHS, HIS_RANGE_CUSTOM };

struct HIS_DATE_RANGE_S
{
    QDate objStart;
    QDate objEnd;
    bool bEditable = false;  // the date editors take input
    bool bReload = true;     // the curves load at once
};

// The dates a range type gives on objToday; Custom keeps the current ones.
HIS_DATE_RANGE_S HisDateRange(int nType, const QDate &objToday, const QDate &objStart, const QDate &objEnd);

// The group size for a total number of samples: below 3 nothing is thinned.
qint64 HisThinGroupSize(qint64 nTotal);

// Thins one day's samples (time order) with groups of nGroup: each full
// group gives its highest and its lowest sample (the earliest of equals) in
// time order, the highest first at equal times; the rest is kept as it is.
// With a group size below 3 every sample is kept.
QVector<QPointF> ThinHisDay(const QVector<QPointF> &vecDay, qint64 nGroup);

// Thins one day's samples as they come, as ThinHisDay does with the whole
// day: each full group of nGroup samples gives its highest and its lowest,
// and Finish adds the samples of the last, partial group as they are.
class CHisDayThinner
{
public:
    CHisDayThinner(qint64 nGroup, QVector<QPointF> *pOut);
    void Add(const QPointF &objPoint);
    void Finish();

private:
    qint64 m_nGroup;
    QVector<QPointF> *m_pOut;
    // The group so far, with its highest and lowest (the earliest of equals).
    std::vector<QPointF> m_vecGroup;
    size_t m_nCount = 0;
    size_t m_nHigh = 0;
    size_t m_nLow = 0;
};

// A recorded value text read as a number as QString::toDouble reads it
// (0 for an empty text or one that is no number), without making a
// QString for the plain decimal texts the recorder writes.
double HisValueFromText(const char *pText, int nLen);

// Reads the recorder's local time texts "yyyy-MM-dd hh:mm:ss" as
// milliseconds since the epoch, as QDateTime does, but computes the local
// time conversion once an hour: a curve over many days reads millions.
class CHisTimeReader
{
public:
    // False for a text of any other form or an impossible date or time.
    bool Read(const QString &strText, qint64 &nMSecs);
    // The same for the text's UTF-8 bytes (not terminated).
    bool Read(const char *pText, int nLen, qint64 &nMSecs);

private:
    qint64 m_nHourKey = -1;
    qint64 m_nHourMSecs = 0;
};

// One curve of a replayed file.
struct HIS_REPLAY_CURVE_S
{
    QString strName;  // "HP_<title>_<column>"
    QVector<QPointF> vecPoints;
};

struct HIS_REPLAY_S
{
    int nResult = 0;  // 0 fine, else the message of the refusal (1011, 1012)
    QList<HIS_REPLAY_CURVE_S> lstCurves;
};

// The curves of a file whose first row holds titles and first column times
// ("yyyy-MM-dd hh:mm:ss"); rows with an empty or unreadable time or an
// empty value add no point to that curve, a value that is no number reads 0.
HIS_REPLAY_S ParseHisReplay(const QList<QStringList> &lstRows);
