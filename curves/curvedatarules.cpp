/*
 * Holds the calculations and text formats the curve viewers rely on. Apart from the pick counter
 * in NextCurveColor, which the whole process shares, nothing here keeps changing state between
 * calls. CurveCsvLines and ParseCurveReplay are two ends of one format, a time column and a value
 * column per curve, and both must be given the same separator, since the parser does not detect
 * it. Record time and view time are corrected against each other, so the result depends on which
 * one is being edited.
 */
#include "curves/curvedatarules.h"

#include "app/csvtext.h"
#include "app/utility.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>

// Device 0 stands for no device, and the data ID is then ignored. Device 3, data 17 and name
// "Flow" give "3_17_Flow", without a name "3_17".
QString CurveLegendKey(quint32 nDeviceID, quint32 nDataID, const QString &strName)
{
    if (nDeviceID == 0)
        return strName;
    if (!strName.isEmpty())
        return QString("%1_%2_%3").arg(nDeviceID).arg(nDataID).arg(strName);
    return QString("%1_%2").arg(nDeviceID).arg(nDataID);
}

QString CurvePaletteColor(quint64 nPick)
{
    static const char *const s_arrColors[] = {"#FFFF0000", "#FF0000FF", "#FF006600", "#FF000000", "#FF7030A0",
                                              "#FFED4C67", "#FFE67E22", "#FF2C2C54", "#FF5F27CD"};
    // Pick 1 takes the second entry; the first comes up at pick 9, as 9 % 9 is 0.
    return QString::fromLatin1(s_arrColors[nPick % 9]);
}

QString NextCurveColor()
{
    static std::atomic<quint64> s_nPicks{0};
    // The atomic increment gives concurrent callers different picks.
    return CurvePaletteColor(++s_nPicks);
}

QString FormatDuration(qint64 nMSecs)
{
    if (nMSecs < 0)
        nMSecs = -nMSecs;
    const qint64 nDays = nMSecs / 86400000;
    const qint64 nHours = nMSecs % 86400000 / 3600000;
    const qint64 nMinutes = nMSecs % 3600000 / 60000;
    const qint64 nSecs = nMSecs % 60000 / 1000;
    const qint64 nRest = nMSecs % 1000;
    // Once a unit is shown, the smaller ones follow even when zero: 3605000 ms gives "1H 0M 5S
    // 0ms". The sign is dropped.
    QString strText;
    if (nDays >= 1)
        strText += QString("%1D ").arg(nDays);
    if (nDays >= 1 || nHours >= 1)
        strText += QString("%1H ").arg(nHours);
    if (nDays >= 1 || nHours >= 1 || nMinutes >= 1)
        strText += QString("%1M ").arg(nMinutes);
    if (nDays >= 1 || nHours >= 1 || nMinutes >= 1 || nSecs >= 1)
        strText += QString("%1S ").arg(nSecs);
    strText += QString("%1ms").arg(nRest);
    return strText.trimmed();
}

void CURVE_STAT_S::Add(double fValue)
{
    // The first value sets both extremes; starting from 0.0, a series of 5 and 8 would report a
    // minimum of 0. CCurveGraph::PruneBefore does not undo this, so pruned points still count.
    if (nCount == 0) {
        fMax = fValue;
        fMin = fValue;
    } else {
        fMax = qMax(fMax, fValue);
        fMin = qMin(fMin, fValue);
    }
    fSum += fValue;
    ++nCount;
}

QString CurveStatText(double fValue)
{
    return QString::number(fValue, 'g', 6);
}

quint32 CorrectUpdateTime(quint32 nUpdateTime)
{
    // The floor is 100 ms, the unit IsCurveRefreshDue compares in.
    return qMax<quint32>(nUpdateTime, 100);
}

quint32 CorrectMaxRecordTime(quint32 nHours, quint32 nWinSecs)
{
    if (nHours == 0)
        return 1;
    // Rounds up to whole hours so the record covers the view window: 1 hour with a 5400 second
    // window becomes 8999 / 3600 = 2. The product is 64-bit so that large hour counts do not wrap.
    if (quint64(nHours) * 3600 < nWinSecs)
        return (nWinSecs + 3599) / 3600;
    return qMin<quint32>(nHours, 24);
}

// Here the record time is fixed and the window gives way: 7200 seconds with 1 hour becomes 3600.
quint32 CorrectWinViewTime(quint32 nWinSecs, quint32 nHours)
{
    if (nWinSecs == 0)
        return 1;
    const quint64 nLimit = quint64(nHours) * 3600;
    return quint64(nWinSecs) > nLimit ? quint32(nLimit) : nWinSecs;
}

bool IsCurveRefreshDue(qint64 nElapsed, quint32 nUpdateTime)
{
    // The sign test must come first, since a negative value cast to unsigned would be huge and
    // count as due.
    return nElapsed >= 0 && quint64(nElapsed) >= nUpdateTime;
}

QList<CURVE_PANEL_PLACE_S> CurvePanelPlaces(quint32 nSplitNum)
{
    switch (nSplitNum) {
    case 1:
        return {{0, 0, 0}};
    case 2:
        return {{0, 0, 0}, {1, 1, 0}};
    case 3:
        return {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    case 4:
        // Four panels fill a two by two grid column by column.
        return {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    default:
        return {};
    }
}

QChar CurveCsvSeparator(const QLocale &objLocale)
{
    // A locale grouping with ',' keeps the comma; one grouping with '.' gets ';'.
    const QChar chGroup = objLocale.groupSeparator();
    static const QString s_strUnsafe = QStringLiteral(".-:+eE \t");
    if (chGroup.isNull() || chGroup.isDigit() || chGroup.isSpace() || s_strUnsafe.contains(chGroup)
        || chGroup == QChar(0xA0) || chGroup == QChar(0x202F))
        return QChar(';');
    return chGroup;
}

QStringList CurveCsvLines(const QList<CURVE_CSV_SERIES_S> &lstSeries, QChar chSep)
{
    QStringList lstLines;
    QString strHeader;
    int nMaxCount = 0;
    for (const CURVE_CSV_SERIES_S &stSeries : lstSeries) {
        // A title may hold the separator or a quote: it is quoted then.
        strHeader += QString("Time%1%2%1").arg(chSep).arg(CsvQuotedField(stSeries.strTitle, chSep));
        nMaxCount = qMax(nMaxCount, stSeries.vecPoints.size());
    }
    lstLines << strHeader;
    for (int i = 0; i < nMaxCount; ++i) {
        QString strLine;
        for (const CURVE_CSV_SERIES_S &stSeries : lstSeries) {
            if (i < stSeries.vecPoints.size()) {
                const QPair<qint64, double> &objPoint = stSeries.vecPoints.at(i);
                strLine += QString("%1%2%3%4")
                               .arg(MSecsToMsTimeText(objPoint.first, Qt::LocalTime))
                               .arg(chSep)
                               .arg(QString::number(objPoint.second, 'g', 6))
                               .arg(chSep);
            } else {
                // A curve that has run out still fills its two columns, so the curves after it
                // stay in theirs.
                strLine += chSep;
                strLine += chSep;
            }
        }
        lstLines << strLine;
    }
    return lstLines;
}

// Only the value column's header goes into the title, and points keep the row order of the file.
CURVE_REPLAY_S ParseCurveReplay(const QString &strText, QChar chSep, int nMaxCurves)
{
    CURVE_REPLAY_S stReplay;
    const QList<QStringList> lstRows = SplitCsvText(strText, chSep);
    if (lstRows.isEmpty() || lstRows.first().size() < 2) {
        stReplay.nResult = 1011;
        return stReplay;
    }
    if (lstRows.size() < 2) {
        stReplay.nResult = 1012;
        return stReplay;
    }
    const QStringList &lstHeader = lstRows.first();
    const int nColumns = lstHeader.size();
    // i is the value column and i - 1 its time column, so curves sit at 1, 3, 5 and so on.
    for (int i = 1; i - 1 < nColumns; i += 2) {
        if (stReplay.lstSeries.size() >= nMaxCurves) {
            stReplay.bTruncated = true;
            break;
        }
        CURVE_CSV_SERIES_S stSeries;
        stSeries.strTitle = QString("RP_%1_%2").arg(i < nColumns ? lstHeader.at(i) : QString()).arg(i);
        for (int nRow = 1; nRow < lstRows.size(); ++nRow) {
            const QStringList &lstFields = lstRows.at(nRow);
            // Rows may be shorter than the header; such a row simply adds no point to this curve.
            if (i >= lstFields.size())
                continue;
            const QString &strTime = lstFields.at(i - 1);
            const QString &strValue = lstFields.at(i);
            if (strTime.isEmpty() || strValue.isEmpty())
                continue;
            const qint64 nTime = MsTimeTextToMSecs(strTime);
            // Zero is treated as a time that did not parse, so a point at the epoch itself is
            // skipped too.
            if (nTime == 0)
                continue;
            stSeries.vecPoints.append(qMakePair(nTime, strValue.trimmed().toDouble()));
        }
        stReplay.lstSeries << stSeries;
    }
    return stReplay;
}
