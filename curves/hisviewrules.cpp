/*
 * Does the calculations behind the history views without touching widgets or a database: SQL text,
 * date ranges, parsed numbers and times, and point lists go back to the caller. The free functions
 * keep no state between calls. The thinner does, collecting one group of samples at a time, and
 * needs Finish after the last Add of a day. The time reader also keeps state: the last hour it
 * converted, which later calls reuse.
 */
#include "curves/hisviewrules.h"


#include <QDateTime>

namespace {

// Fixed width, zero-padded and largest unit first, so comparing two such texts orders them as the
// times themselves. The clause of HisWindowWhere relies on this.
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

} // namespace

// The values stand in the order of the placeholders and have to be bound in that order. With the
// window off there are none.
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

// Column k, counted from 0, yields results 3k, 3k+1 and 3k+2. Names and clause go in unchanged, so
// they must come already quoted. The cast makes the comparison numeric: as texts, "9" would be
// greater than "10".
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
    // Read in 64 bits so that a large entry reaches the limit check unwrapped: 2147483 passes,
    // 2147484 gives 0.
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
        // Today is one of the seven days: 10 March gives a start of 4 March.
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
    // A full group leaves two samples, so a long curve shrinks to about 4000 points: 100000
    // samples make 2000 groups of 50. Below 6000 samples the result is under 3 and nothing is
    // thinned.
    return nTotal <= 0 ? 0 : nTotal / 2000;
}

QVector<QPointF> ThinHisDay(const QVector<QPointF> &vecDay, qint64 nGroup)
{
    QVector<QPointF> vecOut;
    CHisDayThinner objThinner(nGroup, &vecOut);
    for (const QPointF &objPoint : vecDay)
        objThinner.Add(objPoint);
    objThinner.Finish();
    return vecOut;
}

CHisDayThinner::CHisDayThinner(qint64 nGroup, QVector<QPointF> *pOut) : m_nGroup(nGroup), m_pOut(pOut)
{
    // Keeping two samples of a group only saves something from 3 on. Below that the buffer stays
    // empty, so Add must return before it uses it.
    if (m_nGroup >= 3)
        m_vecGroup.resize(size_t(m_nGroup));
}

// Tracks the indexes of the extremes while the group fills, then writes both samples. Values 5, 9,
// 2 at rising times give high index 1 and low index 2, so 9 is written, then 2. In a group of
// equal values both indexes stay 0 and the first sample is written twice.
void CHisDayThinner::Add(const QPointF &objPoint)
{
    if (m_nGroup < 3) {
        m_pOut->append(objPoint);
        return;
    }
    m_vecGroup[m_nCount] = objPoint;
    if (m_nCount == 0) {
        m_nHigh = 0;
        m_nLow = 0;
    } else if (objPoint.y() > m_vecGroup[m_nHigh].y()) {
        m_nHigh = m_nCount;
    } else if (objPoint.y() < m_vecGroup[m_nLow].y()) {
        m_nLow = m_nCount;
    }
    if (++m_nCount < size_t(m_nGroup))
        return;
    const QPointF &objHigh = m_vecGroup[m_nHigh];
    const QPointF &objLow = m_vecGroup[m_nLow];
    if (objLow.x() < objHigh.x())
        *m_pOut << objLow << objHigh;
    else
        *m_pOut << objHigh << objLow;
    m_nCount = 0;
}

// Only the first m_nCount entries belong to the open group; those behind them are left from
// earlier groups. Resetting the count lets the same object take another day.
void CHisDayThinner::Finish()
{
    for (size_t i = 0; i < m_nCount; ++i)
        m_pOut->append(m_vecGroup[i]);
    m_nCount = 0;
}

double HisValueFromText(const char *pText, int nLen)
{
    // Powers of ten a double holds exactly: a mantissa below 2^53 divided by
    // one of them is the correctly rounded value, as every exact reader gives.
    static const double s_arrPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (pText == nullptr || nLen <= 0)
        return 0.0;
    int i = 0;
    const bool bNegative = pText[0] == '-';
    if (bNegative)
        ++i;
    quint64 nMantissa = 0;
    int nDigits = 0;
    int nDecimals = 0;
    int nIntDigits = -1;
    bool bPlain = true;
    for (; i < nLen; ++i) {
        const char ch = pText[i];
        if (ch >= '0' && ch <= '9') {
            // With at most 18 digits the mantissa cannot overflow 64 bits.
            if (++nDigits > 18) {
                bPlain = false;
                break;
            }
            nMantissa = nMantissa * 10 + quint64(ch - '0');
            if (nIntDigits >= 0)
                ++nDecimals;
        } else if (ch == '.' && nIntDigits < 0) {
            nIntDigits = nDigits;
        } else {
            bPlain = false;
            break;
        }
    }
    // Digits on both sides of a point, a mantissa the double holds exactly.
    if (bPlain && nDigits > 0 && nIntDigits != 0 && nIntDigits != nDigits && nMantissa <= (quint64(1) << 53)
        && nDecimals <= 22) {
        const double fValue = nDecimals == 0 ? double(nMantissa) : double(nMantissa) / s_arrPow10[nDecimals];
        return bNegative ? -fValue : fValue;
    }
    return QString::fromUtf8(pText, nLen).toDouble();
}

bool CHisTimeReader::Read(const QString &strText, qint64 &nMSecs)
{
    if (strText.size() != 19)
        return false;
    char arrText[19];
    for (int i = 0; i < 19; ++i) {
        const ushort nChar = strText.at(i).unicode();
        // Checked before the cast, which would cut a wider character down to a byte that may look
        // like a digit.
        if (nChar > 0x7f)
            return false;
        arrText[i] = char(nChar);
    }
    return Read(arrText, 19, nMSecs);
}

bool CHisTimeReader::Read(const char *pText, int nLen, qint64 &nMSecs)
{
    // Positions of the digits in "yyyy-MM-dd hh:mm:ss".
    static const int s_arrDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    if (pText == nullptr || nLen != 19 || pText[4] != '-' || pText[7] != '-' || pText[10] != ' ' || pText[13] != ':'
        || pText[16] != ':')
        return false;
    int arrValue[14];
    for (int i = 0; i < 14; ++i) {
        const char ch = pText[s_arrDigits[i]];
        if (ch < '0' || ch > '9')
            return false;
        arrValue[i] = ch - '0';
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
    // The key is one number per hour, 2024030514 for 14 h on 2024-03-05. A hit skips the date and
    // hour checks, which holds because a key is stored only after they passed. Minutes and seconds
    // are not in the key, so they are checked before this on every call.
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
        // Rows may differ in length from the title row: missing cells give no point, extra cells
        // are ignored. Column 0 is the time, hence curve c - 1.
        for (int c = 1; c < nColumns && c < lstRow.size(); ++c) {
            if (lstRow.at(c).isEmpty())
                continue;
            stReplay.lstCurves[c - 1].vecPoints.append(QPointF(fTime, lstRow.at(c).trimmed().toDouble()));
        }
    }
    return stReplay;
}
