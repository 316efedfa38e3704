/*
 * Maps one input text through a curve of points: special cases return first, then a linear scan
 * finds the segment to interpolate.
 */
#include "flow/polylinerule.h"

#include "flow/flowvalues.h"

QString PolylineOutput(const QString &strInput, const QVector<QPointF> &vecPoints)
{
    if (strInput.isEmpty() || vecPoints.isEmpty())
        return strInput;
    const double fX = ReadFlowNumber(strInput);
    if (vecPoints.size() == 1) {
        const QPointF &objPoint = vecPoints.first();
        return FlowNumbersEqual(fX, objPoint.x()) ? FormatFlowNumber(objPoint.y()) : strInput;
    }
    // Finds the first point with a larger x. For (0,0) and (10,100), input 4 gives nRight 1 and 0
    // + 4 * 100 / 10 = 40. Points with x equal to the input are passed over, so of neighbours
    // sharing that x the last one counts.
    int nRight = 0;
    while (nRight < vecPoints.size() && !(vecPoints.at(nRight).x() > fX))
        ++nRight;
    if (nRight == 0)
        return FormatFlowNumber(vecPoints.first().y());
    if (nRight == vecPoints.size())
        return FormatFlowNumber(vecPoints.last().y());
    const QPointF &objA = vecPoints.at(nRight - 1);
    const QPointF &objB = vecPoints.at(nRight);
    // Dividing by a difference one rounding step wide would throw the result
    // anywhere: such a segment is a step.
    if (FlowNumbersEqual(objA.x(), objB.x()))
        return FormatFlowNumber(objB.y());
    return FormatFlowNumber(objA.y() + (fX - objA.x()) * (objB.y() - objA.y()) / (objB.x() - objA.x()));
}
