#include "widgets/ringchartgeometry.h"

#include <QStringList>
#include <cmath>

QColor RingSliceColor(const QList<QColor> &objColors, int nIndex)
{
    return nIndex >= 0 && nIndex < objColors.size() ? objColors.at(nIndex) : QColor(0, 176, 180);
}

QList<RingData> ParseRingSlices(const QString &strInfos, const QList<QColor> &objColors)
{
    QList<RingData> objSlices;
    const QStringList objParts = strInfos.split('|');
    for (int i = 0; i < objParts.size(); ++i) {
        const QStringList objFields = objParts.at(i).split(',');
        if (objFields.size() != 2)
            continue;
        RingData stSlice;
        stSlice.name = objFields.at(0);
        stSlice.value = objFields.at(1).toInt(nullptr, 10);
        stSlice.color = RingSliceColor(objColors, i);
        objSlices.append(stSlice);
    }
    return objSlices;
}

double RingShare(double fValue)
{
    return std::isfinite(fValue) && fValue > 0 ? fValue : 0;
}

double RingTotal(const QList<RingData> &objSlices)
{
    double fTotal = 0;
    for (const RingData &stSlice : objSlices)
        fTotal += RingShare(stSlice.value);
    return fTotal < 1e-7 ? 1 : fTotal;
}

int RingSpan16(double fValue, double fTotal)
{
    return int(RingShare(fValue) * 100 / fTotal * 16 * 3.6);
}

QString RingLegendText(const QString &strName, double fValue, double fTotal, bool bAbsolute)
{
    if (bAbsolute)
        return QString("%1\uFF1A%2").arg(strName).arg(fValue);
    return QString("%1\uFF1A%2%").arg(strName).arg(RingShare(fValue) * 100 / fTotal, 0, 'f', 1);
}

QPainterPath RingSlicePath(const QPointF &objCentre, double fScale, int nStart16, int nSpan16)
{
    const int nRadius = int(90 * fScale);
    const QRectF objRect(objCentre.x() - nRadius, objCentre.y() - nRadius, 2 * nRadius, 2 * nRadius);
    QPainterPath objPath(objCentre);
    objPath.arcTo(objRect, nStart16 / 16.0, nSpan16 / 16.0);
    objPath.closeSubpath();
    return objPath;
}

bool ApplyRingHover(QList<RingData> &objSlices, const QPointF &objPos, int nHoverOffset)
{
    bool bRepaint = false;
    for (RingData &stSlice : objSlices) {
        if (stSlice.path.contains(objPos)) {
            stSlice.offset = nHoverOffset;
            bRepaint = true;
        } else {
            if (stSlice.offset != 0)
                bRepaint = true;
            stSlice.offset = 0;
        }
    }
    return bRepaint;
}
