#pragma once

// Rules of the curve windows kept apart from the widgets: curve keys, the
// shared colour sequence, running statistics, the corrections of the panel
// settings, the refresh schedule, panel placement and the CSV text format.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The name a curve's graph is found by.
QString CurveLegendKey(quint32 nDeviceID, quint32 nDataID, const QString &strName);

// The nine-colour palette; nPick counts the picks of the process from 1.
QString CurvePaletteColor(quint64 nPick);
// The next colour of the process-wide sequence shared by every viewer.
QString NextCurveColor();

// "2D 3H 0M 0S 5ms": days, hours, minutes and seconds from the first
// non-zero unit on, milliseconds always.
QString FormatDuration(qint64 nMSecs);

// Maximum, minimum, sum and count of the values added since the last clear.
struct CURVE_STAT_S
{
    double fMax = 0.0;
    double fMin = 0.0;
    double fSum = 0.0;
    quint64 nCount = 0;

    void Add(double fValue);
    void Clear() { *this = CURVE_STAT_S(); }
    double Average() const { return nCount == 0 ? 0.0 : fSum / static_cast<double>(nCount); }
};

// The statistic as the legend shows it: general format, six digits.
QString CurveStatText(double fValue);

// Corrections of the advanced panel settings as they are typed in.
quint32 CorrectUpdateTime(quint32 nUpdateTime);
quint32 CorrectMaxRecordTime(quint32 nHours, quint32 nWinSecs);
quint32 CorrectWinViewTime(quint32 nWinSecs, quint32 nHours);

// Whether a panel whose stopwatch shows nElapsed ms refreshes now.
bool IsCurveRefreshDue(qint64 nElapsed, quint32 nUpdateTime);

// Where each shown panel goes for a split count: {panel, row, column};
// empty for a count outside 1..4.
struct CURVE_PANEL_PLACE_S
{
    int nPanel;
    int nRow;
    int nColumn;
};
QList<CURVE_PANEL_PLACE_S> CurvePanelPlaces(quint32 nSplitNum);

// The field separator of the curve CSV files: the locale's digit-group
// separator, unless that character can occur inside a time or a number
// ('.', a digit, '-', ':', '+', 'e', a blank), then ';'.
QChar CurveCsvSeparator(const QLocale &objLocale);

// One curve as exported: its display text and its points in time order.
struct CURVE_CSV_SERIES_S
{
    QString strTitle;
    QVector<QPair<qint64, double>> vecPoints;
};

// The header line and the data lines, without line ends. A title holding
// the separator, a double quote or a line break is written in quotes.
QStringList CurveCsvLines(const QList<CURVE_CSV_SERIES_S> &lstSeries, QChar chSep);

// What a replay file holds, at most nMaxCurves curves.
struct CURVE_REPLAY_S
{
    int nResult = 0;          // 0 fine, else the message id of the refusal
    bool bTruncated = false;  // curves or lines beyond the caps were dropped
    QList<CURVE_CSV_SERIES_S> lstSeries;  // titles "RP_<text>_<value column>"
};

constexpr int CURVE_REPLAY_MAX_CURVES = 100;
constexpr qint64 CURVE_REPLAY_MAX_BYTES = 64 * 1024 * 1024;

// Splits the decoded file text (fields in double quotes as the export
// writes them, older files without quotes alike) and collects the replayed
// curves. Times that do not parse, empty times and empty values skip the
// point; a value that is no number is 0.
CURVE_REPLAY_S ParseCurveReplay(const QString &strText, QChar chSep, int nMaxCurves = CURVE_REPLAY_MAX_CURVES);
