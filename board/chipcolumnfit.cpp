#include "board/chipcolumnfit.h"

#include <QtGlobal>

namespace {

// Hands out nTotal in proportion to the weights, so that the parts add up
// exactly (the rounding remainder goes to the first parts with a weight).
QVector<int> ShareOut(const QVector<qint64> &vecWeights, int nTotal)
{
    QVector<int> vecParts(vecWeights.size(), 0);
    qint64 nWeightSum = 0;
    for (qint64 nWeight : vecWeights)
        nWeightSum += nWeight;
    if (nWeightSum <= 0 || nTotal <= 0)
        return vecParts;
    int nGiven = 0;
    for (int i = 0; i < vecWeights.size(); ++i) {
        vecParts[i] = int(nTotal * vecWeights[i] / nWeightSum);
        nGiven += vecParts[i];
    }
    for (int i = 0; nGiven < nTotal && i < vecWeights.size(); ++i) {
        if (vecWeights[i] > 0) {
            ++vecParts[i];
            ++nGiven;
        }
    }
    return vecParts;
}

int Sum(const QVector<int> &vecWidths)
{
    int nSum = 0;
    for (int nWidth : vecWidths)
        nSum += nWidth;
    return nSum;
}

} // namespace

QVector<int> FitChipColumns(const QVector<CHIP_COLUMN_FIT_S> &vecColumns, int nAvailable)
{
    const int nCount = vecColumns.size();
    if (nCount == 0)
        return {};
    nAvailable = qMax(0, nAvailable);
    // The steps down, each no wider than the one before: wanted, least, floor, nothing.
    QVector<QVector<int>> vecLevels(4, QVector<int>(nCount, 0));
    for (int i = 0; i < nCount; ++i) {
        vecLevels[0][i] = qMax(0, vecColumns[i].nWanted);
        vecLevels[1][i] = qBound(0, vecColumns[i].nLeast, vecLevels[0][i]);
        vecLevels[2][i] = qBound(0, vecColumns[i].nFloor, vecLevels[1][i]);
    }

    if (Sum(vecLevels[0]) <= nAvailable) {
        QVector<qint64> vecStretch(nCount, 0);
        bool bAnyStretch = false;
        for (int i = 0; i < nCount; ++i) {
            if (vecColumns[i].bStretch) {
                vecStretch[i] = 1;
                bAnyStretch = true;
            }
        }
        if (!bAnyStretch)
            vecStretch[nCount - 1] = 1;
        const QVector<int> vecExtra = ShareOut(vecStretch, nAvailable - Sum(vecLevels[0]));
        QVector<int> vecWidths = vecLevels[0];
        for (int i = 0; i < nCount; ++i)
            vecWidths[i] += vecExtra[i];
        return vecWidths;
    }

    // The first level that fits; what is left above it goes to the columns in
    // proportion to what each gave between the level before and this one.
    for (int nLevel = 1; nLevel < vecLevels.size(); ++nLevel) {
        const QVector<int> &vecLow = vecLevels[nLevel];
        if (Sum(vecLow) > nAvailable)
            continue;
        QVector<qint64> vecGive(nCount, 0);
        for (int i = 0; i < nCount; ++i)
            vecGive[i] = vecLevels[nLevel - 1][i] - vecLow[i];
        const QVector<int> vecKeep = ShareOut(vecGive, nAvailable - Sum(vecLow));
        QVector<int> vecWidths = vecLow;
        for (int i = 0; i < nCount; ++i)
            vecWidths[i] += vecKeep[i];
        return vecWidths;
    }
    return vecLevels.last();
}
