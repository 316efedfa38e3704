/*
 * Keeps pages and chips in two global lists and finds records by ID, a negative index meaning the
 * ID is absent. A page holds placements in CHIPV, which refer to chip records by ID, so a new chip
 * takes two steps: AddChipCfg gives it an ID, then SetChipPlace puts it on a page. Deletion undoes
 * this in reverse: DeleteChipCfg takes the placement away first and drops the record once no page
 * refers to it.
 */
#include "model/pagestore.h"

#include "model/datastore.h"
#include "model/storecontainers.h"
#include "model/storeids.h"

#include <QDebug>

#include <algorithm>

using namespace store;

namespace {

bool IsChipPlaced(quint32 nChipID)
{
    return std::any_of(g_lstPageCfg.cbegin(), g_lstPageCfg.cend(), [nChipID](const PAGE_PARA_S &stPage) {
        return IndexOfID(stPage.CHIPV, nChipID) >= 0;
    });
}

} // namespace

bool AddPageCfg(PAGE_PARA_S &stPageCfg)
{
    // The ID is worked out before the record joins the list and goes back to the caller through
    // the reference.
    stPageCfg.ID = NextStoreID(g_lstPageCfg);
    g_lstPageCfg.append(stPageCfg);
    return true;
}

bool AddChipCfg(CHIP_PARA_S &stChipCfg)
{
    stChipCfg.ID = NextStoreID(g_lstChipCfg);
    g_lstChipCfg.append(stChipCfg);
    return true;
}

bool SetPageCfg(const PAGE_PARA_S &stPageCfg)
{
    const int nIndex = IndexOfID(g_lstPageCfg, stPageCfg.ID);
    if (nIndex < 0) {
        qDebug().noquote() << "Set Page Cfg Err, Invalid Page ID:" << stPageCfg.ID << stPageCfg.Name;
        return false;
    }
    // The whole record is replaced, CHIPV included, so a caller that changes one field must start
    // from a current copy or it loses placements.
    g_lstPageCfg[nIndex] = stPageCfg;
    return true;
}

bool SetChipCfg(const CHIP_PARA_S &stChipCfg)
{
    const int nIndex = IndexOfID(g_lstChipCfg, stChipCfg.ID);
    if (nIndex < 0) {
        qDebug().noquote() << "Set Chip Cfg Err, Invalid Chip ID:" << stChipCfg.ID << stChipCfg.Type;
        return false;
    }
    // Replaced in place, which keeps the chip's position in the drawing order.
    g_lstChipCfg[nIndex] = stChipCfg;
    return true;
}

void SetChipPlace(quint32 nPageID, const CHIP_PLACE_S &stPlace)
{
    const int nPage = IndexOfID(g_lstPageCfg, nPageID);
    if (nPage < 0) {
        qDebug().noquote() << "Error: Set Chip Para." << nPageID << stPlace.ID;
        return;
    }
    QList<CHIP_PLACE_S> &lstPlaces = g_lstPageCfg[nPage].CHIPV;
    const int nPlace = IndexOfID(lstPlaces, stPlace.ID);
    // A chip has one placement per page here: a second call with the same ID moves or resizes it
    // instead of adding another.
    if (nPlace >= 0)
        lstPlaces[nPlace] = stPlace;
    else
        lstPlaces.append(stPlace);
}

void DeletePageCfg(quint32 nPageID)
{
    const int nPage = IndexOfID(g_lstPageCfg, nPageID);
    if (nPage < 0) {
        qDebug().noquote() << "Error Del Page, Invalid Page ID:" << nPageID;
        return;
    }
    // A copy, because DeleteChipCfg removes entries from this page's own CHIPV while the loop
    // runs.
    const QList<CHIP_PLACE_S> lstPlaces = g_lstPageCfg.at(nPage).CHIPV;
    for (int i = lstPlaces.size() - 1; i >= 0; --i)
        DeleteChipCfg(nPageID, lstPlaces.at(i).ID);
    // nPage still holds: DeleteChipCfg changes placements and chip records but not the page list.
    g_lstPageCfg.removeAt(nPage);
}

// Returns false while a placement of the chip remains, true once none does. With chip 5 on pages 1
// and 2, deleting it from page 1 returns false and keeps the record; deleting it from page 2 then
// removes the record. An unknown page ID skips the first step, and the record still goes if it is
// unplaced.
bool DeleteChipCfg(quint32 nPageID, quint32 nChipID)
{
    const int nPage = IndexOfID(g_lstPageCfg, nPageID);
    if (nPage >= 0) {
        QList<CHIP_PLACE_S> &lstPlaces = g_lstPageCfg[nPage].CHIPV;
        const int nPlace = IndexOfID(lstPlaces, nChipID);
        if (nPlace >= 0)
            lstPlaces.removeAt(nPlace);
    }
    if (IsChipPlaced(nChipID))
        return false;
    const int nChip = IndexOfID(g_lstChipCfg, nChipID);
    if (nChip >= 0)
        g_lstChipCfg.removeAt(nChip);
    else
        qDebug().noquote() << "Error Del Chip, Invalid Chip ID:" << nChipID;
    return true;
}

void MoveChipToTop(quint32 nChipID)
{
    const int nIndex = IndexOfID(g_lstChipCfg, nChipID);
    if (nIndex >= 0)
        g_lstChipCfg.move(nIndex, g_lstChipCfg.size() - 1);
}

void MoveChipToBottom(quint32 nChipID)
{
    const int nIndex = IndexOfID(g_lstChipCfg, nChipID);
    if (nIndex >= 0)
        g_lstChipCfg.move(nIndex, 0);
}

void PurgeChipDataBinds()
{
    for (CHIP_PARA_S &stChip : g_lstChipCfg) {
        // Runs backwards so that removeAt(i) shifts only entries already checked.
        for (int i = stChip.DeviceData.size() - 1; i >= 0; --i) {
            const CHIP_DATA_BIND_S &stBind = stChip.DeviceData.at(i);
            if (!IsDataCfgExist(stBind.DeviceID, stBind.DataID))
                stChip.DeviceData.removeAt(i);
        }
    }
}

QList<PAGE_PARA_S> &GetPageCfgList()
{
    return g_lstPageCfg;
}

QList<CHIP_PARA_S> &GetChipCfgList()
{
    return g_lstChipCfg;
}

bool GetPageCfg(quint32 nPageID, PAGE_PARA_S &stPageCfg)
{
    const int nIndex = IndexOfID(g_lstPageCfg, nPageID);
    if (nIndex < 0)
        return false;
    stPageCfg = g_lstPageCfg.at(nIndex);
    return true;
}

QString GetPageName(quint32 nPageID)
{
    const int nIndex = IndexOfID(g_lstPageCfg, nPageID);
    return nIndex >= 0 ? g_lstPageCfg.at(nIndex).Name : QString();
}

bool GetChipCfg(quint32 nChipID, CHIP_PARA_S &stChipCfg)
{
    const int nIndex = IndexOfID(g_lstChipCfg, nChipID);
    if (nIndex < 0)
        return false;
    stChipCfg = g_lstChipCfg.at(nIndex);
    return true;
}

bool GetChipPlace(quint32 nPageID, quint32 nChipID, CHIP_PLACE_S &stPlace)
{
    const int nPage = IndexOfID(g_lstPageCfg, nPageID);
    if (nPage < 0)
        return false;
    const QList<CHIP_PLACE_S> &lstPlaces = g_lstPageCfg.at(nPage).CHIPV;
    const int nPlace = IndexOfID(lstPlaces, nChipID);
    if (nPlace < 0)
        return false;
    stPlace = lstPlaces.at(nPlace);
    return true;
}

int GetChipCfgCount()
{
    return g_lstChipCfg.size();
}
