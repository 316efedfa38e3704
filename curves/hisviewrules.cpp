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
