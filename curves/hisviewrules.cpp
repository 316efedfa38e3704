#include "curves/hisviewrules.h"


#include <QDateTime>

namespace {

const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

} // namespace

HIS_WHERE_S HisWindowWhere(const QDate &objDay, bool bWindowOn, const QTime &objBegin, const QTime &objEnd)
{
    HIS_WHERE_S stWhere;
    if (!bWindowOn) {
        stWhere.strSql = QStringLiteral("where 1=1");
        return stWhere;
    }
    stWhere.strSql = QStringLiteral("where \"dtime\" >= ? and \"dtime\" <= ?");
    stWhere.lstValues << QDateTime(objDay, objBegin).toString(QLatin1String(kTimeFormat))
                      << QDateTime(objDay, objEnd).toString(QLatin1String(kTimeFormat));
    return stWhere;
}

QString HisWindowTip(const QTime &objBegin, const QTime &objEnd)
{
    return QStringLiteral("%1~%2").arg(objBegin.toString(QStringLiteral("hh:mm:ss")),
                                       objEnd.toString(QStringLiteral("hh:mm:ss")));
}

QString HisSummarySql(const QStringList &lstQuotedColumns, const QString &strQuotedTable, const QString &strWhere)
{
    QStringList lstResults;
    for (const QString &strColumn : lstQuotedColumns) {
        lstResults << QStringLiteral("max(cast(%1 as float))").arg(strColumn)
                   << QStringLiteral("min(cast(%1 as float))").arg(strColumn)
                   << QStringLiteral("avg(cast(%1 as float))").arg(strColumn);
    }
    return QStringLiteral("select %1 from %2 %3").arg(lstResults.join(QLatin1Char(',')), strQuotedTable, strWhere);
}

quint32 ParseHisIntvl(const QString &strText)
{
    bool bOk = false;
    const qulonglong nValue = strText.trimmed().toULongLong(&bOk, 10);
    if (!bOk || nValue == 0 || nValue > HIS_INTVL_MAX_SECS)
        return 0;
    return quint32(nValue);
}

HIS_DATE_RANGE_S HisDateRange(int nType, const QDate &objToday, const QDate &objStart, const QDate &objEnd)
{
    HIS_DATE_RANGE_S stRange;
    stRange.objEnd = objToday;
    switch (nType) {
    case HIS_RANGE_7DAYS:
        stRange.objStart = objToday.addDays(-6);
        break;
    case HIS_RANGE_1MONTH:
        stRange.objStart = objToday.addDays(-30);
        break;
    case HIS_RANGE_3MONTHS:
        stRange.objStart = objToday.addDays(-90);
        break;
    case HIS_RANGE_CUSTOM:
        stRange.objStart = objStart;
        stRange.objEnd = objEnd;
        stRange.bEditable = true;
        stRange.bReload = false;
        break;
    default:
        stRange.objStart = objToday;
        break;
    }
    return stRange;
}

qint64 HisThinGroupSize(qint64 nTotal)
{
    return nTotal <= 0 ? 0 : nTotal / 2000;
}

QVector<QPointF> ThinHisDay(const QVector<QPointF> &vecDay, qint64 nGroup)
{
    if (nGroup < 3)
        return vecDay;
    QVector<QPointF> vecOut;
    vecOut.reserve(int(2 * (vecDay.size() / nGroup) + nGroup));
    const int nFull = int(vecDay.size() / nGroup * nGroup);
    for (int nFirst = 0; nFirst < nFull; nFirst += int(nGroup)) {
        int nHigh = nFirst;
        int nLow = nFirst;
        for (int i = nFirst + 1; i < nFirst + nGroup; ++i) {
            if (vecDay.at(i).y() > vecDay.at(nHigh).y())
                nHigh = i;
            if (vecDay.at(i).y() < vecDay.at(nLow).y())
                nLow = i;
        }
        const QPointF &objHigh = vecDay.at(nHigh);
        const QPointF &objLow = vecDay.at(nLow);
        if (objLow.x() < objHigh.x()) {
            vecOut << objLow << objHigh;
        } else {
            vecOut << objHigh << objLow;
        }
    }
    for (int i = nFull; i < vecDay.size(); ++i)
        vecOut << vecDay.at(i);
    return vecOut;
}

bool CHisTimeReader::Read(const QString &strText, qint64 &nMSecs)
{
    // Positions of the digits in "yyyy-MM-dd hh:mm:ss".
    static const int s_arrDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    if (strText.size() != 19 || strText.at(4) != QLatin1Char('-') || strText.at(7) != QLatin1Char('-')
        || strText.at(10) != QLatin1Char(' ') || strText.at(13) != QLatin1Char(':') || strText.at(16) != QLatin1Char(':'))
        return false;
    int arrValue[14];
    for (int i = 0; i < 14; ++i) {
        const QChar ch = strText.at(s_arrDigits[i]);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        arrValue[i] = ch.unicode() - '0';
    }
    const int nYear = arrValue[0] * 1000 + arrValue[1] * 100 + arrValue[2] * 10 + arrValue[3];
    const int nMonth = arrValue[4] * 10 + arrValue[5];
    const int nDay = arrValue[6] * 10 + arrValue[7];
    const int nHour = arrValue[8] * 10 + arrValue[9];
    const int nMinute = arrValue[10] * 10 + arrValue[11];
    const int nSecond = arrValue[12] * 10 + arrValue[13];
    if (nMinute > 59 || nSecond > 59)
        return false;
    const qint64 nKey = ((qint64(nYear) * 100 + nMonth) * 100 + nDay) * 100 + nHour;
    if (nKey != m_nHourKey) {
        const QDate objDate(nYear, nMonth, nDay);
        if (!objDate.isValid() || nHour > 23)
            return false;
        const QDateTime objHour(objDate, QTime(nHour, 0, 0));
        if (!objHour.isValid())
            return false;
        m_nHourKey = nKey;
        m_nHourMSecs = objHour.toMSecsSinceEpoch();
    }
    nMSecs = m_nHourMSecs + (qint64(nMinute) * 60 + nSecond) * 1000;
    return true;
}

HIS_REPLAY_S ParseHisReplay(const QList<QStringList> &lstRows)
{
    HIS_REPLAY_S stReplay;
    const int nColumns = lstRows.isEmpty() ? 0 : lstRows.first().size();
    if (nColumns < 2) {
        stReplay.nResult = 1011;
        return stReplay;
    }
    if (lstRows.size() < 2) {
        stReplay.nResult = 1012;
        return stReplay;
    }
    for (int c = 1; c < nColumns; ++c) {
        HIS_REPLAY_CURVE_S stCurve;
        stCurve.strName = QStringLiteral("HP_%1_%2").arg(lstRows.first().at(c)).arg(c);
        stReplay.lstCurves.append(stCurve);
    }
    for (int r = 1; r < lstRows.size(); ++r) {
        const QStringList &lstRow = lstRows.at(r);
        if (lstRow.isEmpty() || lstRow.first().isEmpty())
            continue;
        const QDateTime objTime = QDateTime::fromString(lstRow.first().trimmed(), QLatin1String(kTimeFormat));
        if (!objTime.isValid())
            continue;
        const double fTime = double(objTime.toMSecsSinceEpoch());
        for (int c = 1; c < nColumns && c < lstRow.size(); ++c) {
            if (lstRow.at(c).isEmpty())
                continue;
            stReplay.lstCurves[c - 1].vecPoints.append(QPointF(fTime, lstRow.at(c).trimmed().toDouble()));
        }
    }
    return stReplay;
}
