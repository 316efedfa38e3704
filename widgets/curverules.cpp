/*
 * Small stateless helpers that turn graph keys, values and pixel positions into tip texts, tip
 * places, cursor choices and interpolated values. They keep no state, and those that can fail
 * return false and leave the output untouched.
 */
#include "widgets/curverules.h"

#include "app/msgtable.h"

#include <QDateTime>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {
QString GeneralNumber(double fValue)
{
    return QString::number(fValue, 'g', 6);
}
} // namespace

bool CurveKeyToMSecs(double fKey, qint64 *pMSecs)
{
    // 2^63 itself is out of range; both bounds are exact doubles.
    if (!std::isfinite(fKey) || fKey >= 9223372036854775808.0 || fKey < -9223372036854775808.0)
        return false;
    *pMSecs = qint64(fKey);
    return true;
}

QString CurveTipText(bool bXYMode, const QString &strName, double fKey, double fValue)
{
    if (bXYMode)
        return GetMsgText(316) + strName + "\nX:" + GeneralNumber(fKey) + "\nY:" + GeneralNumber(fValue);
    qint64 nMSecs = 0;
    const QString strTime = CurveKeyToMSecs(fKey, &nMSecs)
                                ? QDateTime::fromMSecsSinceEpoch(nMSecs, Qt::LocalTime).toString("yyyy-MM-dd hh:mm:ss(zzz)")
                                : GeneralNumber(fKey);
    return GetMsgText(316) + strName + GetMsgText(317) + strTime + GetMsgText(318) + GeneralNumber(fValue);
}

// In an area 300 wide, a tip 80 wide at x 250 moves to 220. A tip larger than the area gets a
// negative coordinate, since only the right and bottom edges are checked.
QPoint CurveTipPosition(const QPoint &objTracer, const QSize &objTip, const QSize &objArea)
{
    int x = objTracer.x();
    int y = objTracer.y();
    if (x + objTip.width() > objArea.width())
        x = objArea.width() - objTip.width();
    if (y + objTip.height() > objArea.height())
        y = objArea.height() - objTip.height();
    return QPoint(x, y);
}

int CurvePickCursor(const QPointF &objPress, const QPointF &objCentreA, const QPointF &objCentreB)
{
    if (QLineF(objPress, objCentreA).length() < CURVE_CURSOR_REACH)
        return 0;
    if (QLineF(objPress, objCentreB).length() < CURVE_CURSOR_REACH)
        return 1;
    return -1;
}

// The width and height must not be negative, because std::clamp needs its lower bound to be no
// greater than its upper one.
QPointF CurveClampToRect(const QPointF &objPoint, double fLeft, double fTop, double fWidth, double fHeight)
{
    return QPointF(std::clamp(objPoint.x(), fLeft, fLeft + fWidth), std::clamp(objPoint.y(), fTop, fTop + fHeight));
}

bool CurveInterpolateAt(const QCPGraphDataContainer &objData, double fX, double *pValue)
{
    if (objData.isEmpty() || !std::isfinite(fX) || fX < objData.constBegin()->key)
        return false;
    // With the second argument true the search steps back to the point before fX, so fX equal to a
    // later key is reached as the right end of its segment. Between (10, 1) and (20, 3), fX 15
    // gives 1 + 5 / 10 * 2 = 2.
    const auto it = objData.findBegin(fX, true);
    if (it == objData.constEnd())
        return false;
    const auto itNext = it + 1;
    // Beyond the last key the search yields the last point, which has no right neighbour. A single
    // point therefore never gives a value.
    if (itNext == objData.constEnd())
        return false;
    // A zero gap (two points at the first key) gives no number, and so no value.
    const double fValue =
        it->value + (fX - it->key) / (itNext->key - it->key) * (itNext->value - it->value);
    if (!std::isfinite(fValue))
        return false;
    *pValue = fValue;
    return true;
}

QString CurveReferValueText(const QString &strName, double fValue)
{
    return strName + ":" + QString::asprintf("%.8g", fValue);
}
