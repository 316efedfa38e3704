/*
 * Computes column widths as plain numbers and applies them to table views. The two table functions
 * measure what each column needs, hand that to their width function with the viewport's width and
 * resize the header sections to the result. The Fit pair fills up towards nominal widths and gives
 * the rest to the last column; the Spread pair shares the room among all columns.
 */
#include "widgets/columnfit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

QVector<int> FitColumnWidths(const QVector<int> &vecNeeded, const QVector<int> &vecNominal, int nAvailable)
{
    const int nCount = vecNeeded.size();
    QVector<int> vecWidths = vecNeeded;
    if (nCount == 0)
        return vecWidths;
    // What each column lacks of its nominal width shares out the room left.
    QVector<int> vecShort(nCount, 0);
    long long nUsed = 0;
    long long nShortSum = 0;
    for (int i = 0; i < nCount; ++i) {
        vecWidths[i] = std::max(0, vecWidths[i]);
        // value(i) gives 0 beyond the end, so a shorter nominal list just means no wish for those
        // columns.
        vecShort[i] = std::max(0, vecNominal.value(i) - vecWidths[i]);
        nUsed += vecWidths[i];
        nShortSum += vecShort[i];
    }
    long long nRoom = nAvailable - nUsed;
    if (nRoom <= 0)
        return vecWidths;
    if (nShortSum > 0) {
        // Needs of 50 and 30 with nominal widths 100 and 80 in 130 px leave 50 px for a lack of
        // 100: the share is 0.5 and the widths become 75 and 55. The cap at 1 keeps columns from
        // passing their nominal width here.
        const double dShare = std::min(1.0, double(nRoom) / double(nShortSum));
        for (int i = 0; i < nCount; ++i) {
            const int nAdd = int(vecShort[i] * dShare);
            vecWidths[i] += nAdd;
            nRoom -= nAdd;
        }
    }
    // Takes both the rounding remainder and any room beyond the nominal widths.
    vecWidths[nCount - 1] += int(nRoom);
    return vecWidths;
}

void FitTableColumns(QTableView *pView, const QVector<int> &vecNominal)
{
    QHeaderView *pHeader = pView->horizontalHeader();
    const int nCount = pHeader->count();
    if (nCount == 0)
        return;
    // QTableView hides the public hint of its base.
    const QAbstractItemView *pItemView = pView;
    QVector<int> vecNeeded(nCount, 0);
    for (int i = 0; i < nCount; ++i)
        vecNeeded[i] = std::max(pItemView->sizeHintForColumn(i), pHeader->sectionSizeHint(i));
    const QVector<int> vecWidths = FitColumnWidths(vecNeeded, vecNominal, pView->viewport()->width());
    // Stretching is off while the widths are set, or the last one would not take.
    pHeader->setStretchLastSection(false);
    for (int i = 0; i < nCount; ++i)
        pHeader->resizeSection(i, vecWidths[i]);
    pHeader->setStretchLastSection(true);
}

QVector<int> SpreadColumnWidths(const QVector<int> &vecNeeded, const QVector<int> &vecNominal, int nAvailable)
{
    const int nCount = vecNeeded.size();
    QVector<int> vecWidths(nCount, 0);
    long long nUsed = 0;
    for (int i = 0; i < nCount; ++i) {
        vecWidths[i] = std::max({0, vecNeeded[i], vecNominal.value(i)});
        nUsed += vecWidths[i];
    }
    long long nRoom = nAvailable - nUsed;
    // The second test also covers a list without columns and keeps the division below from a zero
    // sum.
    if (nRoom <= 0 || nUsed == 0)
        return vecWidths;
    const long long nShared = nRoom;
    for (int i = 0; i < nCount; ++i) {
        // Shares are taken from the fixed nShared, not the shrinking nRoom. Widths 100 and 50 in
        // 200 px get 33 and 16 of the 50 px left; the last pixel makes 133 and 67.
        const int nAdd = int(nShared * vecWidths[i] / nUsed);
        vecWidths[i] += nAdd;
        nRoom -= nAdd;
    }
    // What rounding left over goes to the last column.
    vecWidths[nCount - 1] += int(nRoom);
    return vecWidths;
}

void SpreadTableColumns(QTableView *pView)
{
    QHeaderView *pHeader = pView->horizontalHeader();
    const QAbstractItemView *pItemView = pView;
    QVector<int> vecColumns;
    QVector<int> vecNeeded;
    for (int i = 0; i < pHeader->count(); ++i) {
        // Hidden columns take no room; vecColumns leads each width back to its header section.
        if (pHeader->isSectionHidden(i))
            continue;
        vecColumns.append(i);
        vecNeeded.append(std::max(pItemView->sizeHintForColumn(i), pHeader->sectionSizeHint(i)));
    }
    if (vecColumns.isEmpty())
        return;
    const QVector<int> vecWidths = SpreadColumnWidths(vecNeeded, QVector<int>(), pView->viewport()->width());
    // Stays off here, as the widths already fill the view; after a resize this must run again to
    // fill it anew.
    pHeader->setStretchLastSection(false);
    for (int i = 0; i < vecColumns.size(); ++i)
        pHeader->resizeSection(vecColumns[i], vecWidths[i]);
}
