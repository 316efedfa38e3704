/*
 * Keeps each device's data points as an ordered list in g_hashDataCfg and answers lookups by ID,
 * name, address or range. The lists are used under g_mtxDataCfg and results leave as copies, so
 * callers hold no pointers into the store. Functions that edit a list call DataCfgsChanged under
 * that lock, which lets cached reads and the address indexes notice that they are old, and they
 * rewrite nRowIndex where positions move. The device lock is taken before or after the data-point
 * lock, not inside it; only the history lock is nested.
 */
#include "model/datastore.h"

#include "app/enumlabel.h"
#include "app/hotpath.h"
#include "model/devicestore.h"
#include "model/selfdata.h"
#include "model/storecontainers.h"
#include "model/storeids.h"

#include <QDebug>
#include <QMutexLocker>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <tuple>

using namespace store;

namespace {

constexpr qint32 ENUM_KEY_DATA_AREA = 1;

// Highest block number treated as known. Loops and checks take blocks 0 to this one as a run
// without gaps, so a block added above it must move this limit.
constexpr quint16 LAST_DATA_BLOCK = DATA_BLOCK_INPUT_REGS;

// Makes nRowIndex equal to the position again. GetDataRowIndex answers from this field, so a list
// stored without this step after a move would give wrong rows.
void RenumberRows(QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    for (int i = 0; i < lstDataCfgs.size(); ++i)
        lstDataCfgs[i].nRowIndex = i;
}

// IDs from SELF_DATA_ID_BASE upwards have no row in a device's list; their name and show type come
// from GetSelfDataInfo.
bool IsSelfDataID(quint32 nDataID)
{
    return nDataID >= SELF_DATA_ID_BASE;
}

// Lists this long get an address index for range lookups.
constexpr int ADDRESS_INDEX_MIN_POINTS = 64;

// A data point's block and address in one number, and its row.
struct ADDRESS_KEY_S
{
    quint64 nKey;
    // Position in the list when the index was built. It holds only until the next change, which is
    // why the generation is checked before use.
    int nRow;
    // Lets std::lower_bound search the sorted index with a bare key.
    bool operator<(quint64 nOther) const { return nKey < nOther; }
};

// Places the block above the low 32 bits, so the points of one block lie together, sorted by
// address. Block 3 with address 100 gives 3 * 4294967296 + 100 = 12884901988. The block is widened
// first because shifting a 32-bit value by 32 is undefined.
quint64 AddressKey(quint16 nBlock, quint32 nAddr)
{
    return quint64(nBlock) << 32 | nAddr;
}

// The address indexes of the long lists, made when first asked for and
// all dropped at the next change of any list (under g_mtxDataCfg).
QHash<quint32, QVector<ADDRESS_KEY_S>> s_hashAddressIndex;
quint64 s_nIndexGeneration = 0;

// Returns the device's sorted index, building it on the first request after a change. The caller
// holds g_mtxDataCfg and passes that device's current list. The result refers into
// s_hashAddressIndex, so it must not be used after the lock is released.
const QVector<ADDRESS_KEY_S> &AddressIndexLocked(quint32 nDeviceID, const QList<DEVICE_DATA_PARA_S> &lstAll)
{
    // A change to one device drops the indexes of all devices. Nothing is rebuilt here, so a run
    // of edits costs no sorting until the next lookup that needs an index.
    if (s_nIndexGeneration != g_nDataCfgGeneration) {
        s_hashAddressIndex.clear();
        s_nIndexGeneration = g_nDataCfgGeneration;
    }
    auto it = s_hashAddressIndex.find(nDeviceID);
    if (it != s_hashAddressIndex.end())
        return *it;
    QVector<ADDRESS_KEY_S> vecIndex;
    vecIndex.reserve(lstAll.size());
    for (int i = 0; i < lstAll.size(); ++i)
        vecIndex.append({AddressKey(lstAll.at(i).BLOCK, lstAll.at(i).Addr), i});
    std::sort(vecIndex.begin(), vecIndex.end(), [](const ADDRESS_KEY_S &a, const ADDRESS_KEY_S &b) {
        return a.nKey < b.nKey;
    });
    return *s_hashAddressIndex.insert(nDeviceID, vecIndex);
}

// Orders by address, then bit offset, then bit count: address 10 with offset 8 comes before
// address 11 with offset 0.
bool AddrLess(const DEVICE_DATA_PARA_S &a, const DEVICE_DATA_PARA_S &b)
{
    return std::tie(a.Addr, a.BitOffset, a.BitNum) < std::tie(b.Addr, b.BitOffset, b.BitNum);
}

// Looks up the device by name, then the first of its data points that
// bMatch accepts; the device lock and the data-point lock are taken one
// after the other.
template <typename Match>
bool FindDataCfgOfDevice(const QString &strDeviceName, quint32 &nDeviceID,
                         DEVICE_DATA_PARA_S &stDataCfg, Match bMatch)
{
    // Tells a caller how far a failed search got: it stays 0 when no device has the name, and is
    // set when the device exists but no point matched.
    nDeviceID = 0;
    {
        QMutexLocker objLock(&g_mtxDeviceCfg);
        const auto it = std::find_if(g_lstDeviceCfg.cbegin(), g_lstDeviceCfg.cend(),
                                     [&](const DEVICE_PARA_S &stCfg) { return stCfg.Name == strDeviceName; });
        if (it == g_lstDeviceCfg.cend())
            return false;
        nDeviceID = it->ID;
    }
    // The device lock is already released, so the device may be deleted in between; its list is
    // then missing and the search fails.
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto itList = g_hashDataCfg.constFind(nDeviceID);
    if (itList == g_hashDataCfg.constEnd())
        return false;
    const auto it = std::find_if(itList->cbegin(), itList->cend(), bMatch);
    if (it == itList->cend())
        return false;
    stDataCfg = *it;
    return true;
}

} // namespace

// Takes no lock and works on the list it is given, so store functions can call it while they hold
// g_mtxDataCfg.
quint32 NewDataID(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    return NextStoreID(lstDataCfgs, MAX_DEVICE_DATA_ID);
}

// Wraps the record in a list of one and copies back the ID it was given. With device ID 0 nothing
// is stored and the ID stays as it was. The caller's nRowIndex is not updated.
void InsertDeviceDataCfg(quint32 nDeviceID, DEVICE_DATA_PARA_S &stDataCfg, int nRow)
{
    QList<DEVICE_DATA_PARA_S> lstDataCfgs{stDataCfg};
    InsertDeviceDataCfgs(nDeviceID, lstDataCfgs, nRow);
    stDataCfg.ID = lstDataCfgs.first().ID;
}

// Inserts the records as one run starting at nRow, overwriting the IDs they came with. With three
// stored points and largest ID 7, two records inserted at row 1 get IDs 8 and 9 and rows 1 and 2,
// and the old row 1 becomes row 3.
void InsertDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, int nRow)
{
    // Refused before the hash is touched, because operator[] below makes a list for an ID that has
    // none.
    if (nDeviceID == 0)
        return;
    QMutexLocker objLock(&g_mtxDataCfg);
    QList<DEVICE_DATA_PARA_S> &lstStored = g_hashDataCfg[nDeviceID];
    // Comes before the edit, but under the same lock: a reader that already sees the new
    // generation has to wait for the lock and then gets the finished list.
    DataCfgsChanged();
    // A row outside the list would corrupt it; the nearest end is taken.
    const int nAt = qBound(0, nRow, lstStored.size());
    // NewDataID of the list as it grows, without a scan per pasted record.
    quint32 nLargest = 0;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstStored))
        nLargest = qMax(nLargest, stData.ID);
    for (int k = 0; k < lstDataCfgs.size(); ++k) {
        // At the top of the ID range, largest plus one is no longer possible, so NewDataID works
        // from the list, which by then includes the records of earlier rounds.
        const quint32 nID = nLargest < MAX_DEVICE_DATA_ID ? nLargest + 1 : NewDataID(lstStored);
        nLargest = qMax(nLargest, nID);
        lstDataCfgs[k].ID = nID;
        lstStored.insert(nAt + k, lstDataCfgs.at(k));
    }
    RenumberRows(lstStored);
}

// Turns the record into a fresh one for its block. Only BLOCK, ENUMS and GROUPS survive; the ID
// and address are replaced too. A block above LAST_DATA_BLOCK leaves the record untouched.
void SetDataCfgDefaults(DEVICE_DATA_PARA_S &stDataCfg)
{
    if (stDataCfg.BLOCK > LAST_DATA_BLOCK)
        return;
    const bool bBits = stDataCfg.BLOCK == DATA_BLOCK_COILS || stDataCfg.BLOCK == DATA_BLOCK_DISCRETE_INPUTS;

    DEVICE_DATA_PARA_S stNew;
    stNew.BLOCK = stDataCfg.BLOCK;
    stNew.ENUMS = stDataCfg.ENUMS;
    stNew.GROUPS = stDataCfg.GROUPS;
    stNew.Name = stNew.Unit = stNew.Range = stNew.CmdValue = QStringLiteral("--");
    stNew.Size = 1;
    stNew.BitNum = bBits ? 1 : 16;
    stNew.PointNum = bBits ? 0 : 1;
    stNew.ShowType = bBits ? SHOW_TYPE_BINARY : SHOW_TYPE_FLOAT;
    stNew.PrtcTYPE = bBits ? PRTC_TYPE_BIT : PRTC_TYPE_UINT;
    stNew.WordOder = bBits ? 0 : 1;
    stNew.IsBRead = 1;
    stNew.Gain = 1.0;
    stNew.Time = 2000;
    stNew.VALUE.Coef_a = stNew.VALUE.Coef_b = stNew.VALUE.Coef_c = stNew.VALUE.Coef_d =
        stNew.VALUE.Coef_e = QStringLiteral("0");
    stNew.VALUE.XInvl = 1000;
    stDataCfg = stNew;
}

// Prefills a new point. With nRow 0 or above and a list that is not empty, it copies the point at
// that row, or the last one if the row is too high: row 9 of 4 points gives row 3. Otherwise the
// record gets holding-register defaults.
void InitNewDataCfg(quint32 nDeviceID, DEVICE_DATA_PARA_S &stDataCfg, int nRow)
{
    if (nRow >= 0) {
        QMutexLocker objLock(&g_mtxDataCfg);
        const auto it = g_hashDataCfg.constFind(nDeviceID);
        if (it != g_hashDataCfg.constEnd() && !it->isEmpty()) {
            // The copy carries the ID of the point it came from; InsertDeviceDataCfg later gives
            // it its own.
            stDataCfg = it->at(qMin(nRow, it->size() - 1));
            return;
        }
    }
    // Must be set first, because SetDataCfgDefaults chooses by block.
    stDataCfg.BLOCK = DATA_BLOCK_HOLDING_REGS;
    SetDataCfgDefaults(stDataCfg);
}

// Replaces the whole record that has the same data ID, keeping its place in the list.
bool SetDeviceDataCfg(quint32 nDeviceID, const DEVICE_DATA_PARA_S &stDataCfg)
{
    bool bHasDevice = false;
    {
        QMutexLocker objLock(&g_mtxDataCfg);
        const auto it = g_hashDataCfg.find(nDeviceID);
        DataCfgsChanged();
        bHasDevice = it != g_hashDataCfg.end();
        const int nIndex = bHasDevice ? IndexOfID(*it, stDataCfg.ID) : -1;
        // The row is written after the copy, since the caller's record may carry a row from before
        // a reorder.
        if (nIndex >= 0) {
            (*it)[nIndex] = stDataCfg;
            (*it)[nIndex].nRowIndex = nIndex;
            return true;
        }
    }
    if (bHasDevice)
        qDebug().noquote() << "Can't Find Device Data Cfg:" << nDeviceID << stDataCfg.Name;
    else
        qDebug().noquote() << "Can't Find Device Cfg:" << nDeviceID;
    return false;
}

// Changes the one field in place, so a colour update cannot write back an old copy of the rest of
// the record. Unknown IDs are ignored.
void SetDeviceDataColor(quint32 nDeviceID, quint32 nDataID, const QString &strColor)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it == g_hashDataCfg.end())
        return;
    const int nIndex = IndexOfID(*it, nDataID);
    if (nIndex >= 0)
        (*it)[nIndex].Color = strColor;
}

// Removes the points and takes their IDs out of the device's history selection. An ID that is no
// longer in the list still leaves the selection.
void DeleteDeviceDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it == g_hashDataCfg.end())
        return;
    for (quint32 nDataID : lstDataIDs) {
        const int nIndex = IndexOfID(*it, nDataID);
        if (nIndex >= 0)
            it->removeAt(nIndex);
        // The store's one nested pair: data-point lock, then history lock.
        QMutexLocker objHisLock(&g_mtxHisData);
        // Code that needs both locks must take them in this order; the reverse could deadlock with
        // this loop.
        const auto itHis = g_mapHisData.find(nDeviceID);
        if (itHis != g_mapHisData.end())
            itHis->removeOne(nDataID);
    }
    // Rows are stale while points are being removed, which the lock hides from readers; one pass
    // at the end puts them right.
    RenumberRows(*it);
}

// Builds the new list aside and stores it at the end. Take stored IDs 1, 2, 5 and imported IDs 2,
// 0, 0: merging replaces row 1 and appends IDs 6 and 7 as rows 3 and 4. Replacing all gives 2, 6,
// 7, and IDs 1 and 5 leave the history selection.
void ImportDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, bool bReplaceAll)
{
    if (nDeviceID == 0)
        return;
    QMutexLocker objLock(&g_mtxDataCfg);
    QList<DEVICE_DATA_PARA_S> &lstStored = g_hashDataCfg[nDeviceID];
    DataCfgsChanged();
    // Points learnt or added meanwhile stay unless the whole list is replaced.
    QList<DEVICE_DATA_PARA_S> lstNew = bReplaceAll ? QList<DEVICE_DATA_PARA_S>() : lstStored;
    QHash<quint32, int> hashRows;
    quint32 nLargest = 0;
    for (int i = 0; i < lstNew.size(); ++i) {
        hashRows.insert(lstNew.at(i).ID, i);
        nLargest = qMax(nLargest, lstNew.at(i).ID);
    }
    // IDs that come with the import count too, or a point with ID 0 could be given an ID that a
    // later point brings.
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs))
        nLargest = qMax(nLargest, stData.ID);
    // Nor does a new point take the ID of one replaced away: values and
    // bindings of the old point would pass to it.
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstStored))
        nLargest = qMax(nLargest, stData.ID);
    for (DEVICE_DATA_PARA_S &stData : lstDataCfgs) {
        if (stData.ID == 0)
            stData.ID = nLargest < MAX_DEVICE_DATA_ID ? ++nLargest : NewDataID(lstNew + lstDataCfgs);
        const auto it = hashRows.constFind(stData.ID);
        if (it != hashRows.constEnd()) {
            // Also reached when the import repeats an ID: the later point takes the row of the
            // earlier one.
            lstNew[*it] = stData;
        } else {
            hashRows.insert(stData.ID, lstNew.size());
            lstNew.append(stData);
        }
    }
    RenumberRows(lstNew);
    if (bReplaceAll) {
        // Points that went leave the history selection, as deleted ones do.
        QMutexLocker objHisLock(&g_mtxHisData);
        const auto itHis = g_mapHisData.find(nDeviceID);
        if (itHis != g_mapHisData.end()) {
            // Needs the old list, so it runs before lstStored is overwritten.
            for (const DEVICE_DATA_PARA_S &stOld : qAsConst(lstStored)) {
                if (!hashRows.contains(stOld.ID))
                    itHis->removeOne(stOld.ID);
            }
        }
    }
    lstStored = lstNew;
    for (DEVICE_DATA_PARA_S &stData : lstDataCfgs)
        stData.nRowIndex = hashRows.value(stData.ID);
}

// With 98 stored points and a limit of 100, five learnt points are cut to the first two and the
// result is false. Device ID 0 also gives false, with lstDataCfgs left as it was.
bool AppendLearntDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, int nMaxPoints)
{
    if (nDeviceID == 0)
        return false;
    QMutexLocker objLock(&g_mtxDataCfg);
    QList<DEVICE_DATA_PARA_S> &lstStored = g_hashDataCfg[nDeviceID];
    const int nRoom = qMax(0, nMaxPoints - lstStored.size());
    const bool bAllFit = lstDataCfgs.size() <= nRoom;
    if (!bAllFit)
        lstDataCfgs = lstDataCfgs.mid(0, nRoom);
    // Leaving before DataCfgsChanged keeps cached data and indexes valid when nothing is added.
    if (lstDataCfgs.isEmpty())
        return bAllFit;
    DataCfgsChanged();
    quint32 nLargest = 0;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstStored))
        nLargest = qMax(nLargest, stData.ID);
    for (DEVICE_DATA_PARA_S &stData : lstDataCfgs) {
        stData.ID = nLargest < MAX_DEVICE_DATA_ID ? ++nLargest : NewDataID(lstStored);
        // The size before appending is the new record's position, so the list needs no
        // renumbering.
        stData.nRowIndex = lstStored.size();
        lstStored.append(stData);
    }
    return bAllFit;
}

// Empties the list but keeps the device's entry, so GetDeviceDataCfgs still answers true, with no
// points.
void ClearDeviceDataCfgs(quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it != g_hashDataCfg.end())
        it->clear();
}

bool GetDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    lstDataCfgs.clear();
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return false;
    lstDataCfgs = *it;
    return true;
}

// Copies the record out, because the pointer from FindByID leads into the list and is only good
// under the lock. On false stDataCfg is unchanged.
bool GetDeviceDataCfg(quint32 nDeviceID, quint32 nDataID, DEVICE_DATA_PARA_S &stDataCfg)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return false;
    const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
    if (!pData)
        return false;
    stDataCfg = *pData;
    return true;
}

// Appends in the order of lstDataIDs without clearing lstDataCfgs. False can come with a partial
// result: for IDs 3, 9, 4 with 9 missing, 3 and 4 are appended.
bool GetDeviceDataCfgsByIDs(quint32 nDeviceID, const QList<quint32> &lstDataIDs,
                            QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return false;
    bool bAllFound = true;
    for (quint32 nDataID : lstDataIDs) {
        const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
        if (pData)
            lstDataCfgs.append(*pData);
        else
            bAllFound = false;
    }
    return bAllFound;
}

// Reads the counter without the lock. A caller that caches points should take the number before
// reading them; a change in between then makes the cache look old rather than current.
KV_HOT_PATH
quint64 DataCfgGeneration()
{
    return g_nDataCfgGeneration.load(std::memory_order_acquire);
}

// Only points that lie wholly in the range count. For first address 100 and count 10 the end is
// 110: a 2-register point at 108 is in, one at 109 would end at 111 and is left out.
QList<DEVICE_DATA_PARA_S> GetDeviceDataCfgsInRange(quint32 nDeviceID, quint16 nBlock,
                                                   quint16 nFirstAddr, quint16 nCount)
{
    QList<DEVICE_DATA_PARA_S> lstInRange;
    // In 32 bits, so a range or a point reaching past address 65535 does not wrap.
    const quint32 nEnd = quint32(nFirstAddr) + nCount;
    const auto inRange = [&](const DEVICE_DATA_PARA_S &stDataCfg) {
        return stDataCfg.BLOCK == nBlock && stDataCfg.Addr >= nFirstAddr
               && quint32(stDataCfg.Addr) + stDataCfg.Size <= nEnd;
    };
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return lstInRange;
    const QList<DEVICE_DATA_PARA_S> &lstAll = *it;
    if (lstAll.size() < ADDRESS_INDEX_MIN_POINTS) {
        for (const DEVICE_DATA_PARA_S &stDataCfg : lstAll) {
            if (inRange(stDataCfg))
                lstInRange.append(stDataCfg);
        }
        return lstInRange;
    }
    // A simulated slave asks this for every request: a long list is looked
    // up through its address index, and the matches keep the list's order.
    const QVector<ADDRESS_KEY_S> &vecIndex = AddressIndexLocked(nDeviceID, lstAll);
    QVector<int> vecRows;
    // nEnd is at most 131070, far below the 2^32 step between blocks, so the walk cannot run into
    // the next block. The keys hold only start addresses, so inRange still has to check each
    // point's length.
    for (auto itKey = std::lower_bound(vecIndex.cbegin(), vecIndex.cend(), AddressKey(nBlock, nFirstAddr));
         itKey != vecIndex.cend() && itKey->nKey < AddressKey(nBlock, 0) + nEnd; ++itKey) {
        if (inRange(lstAll.at(itKey->nRow)))
            vecRows.append(itKey->nRow);
    }
    std::sort(vecRows.begin(), vecRows.end());
    lstInRange.reserve(vecRows.size());
    for (int nRow : qAsConst(vecRows))
        lstInRange.append(lstAll.at(nRow));
    return lstInRange;
}

// Unlike GetDeviceDataCfgsInRange, this also counts points that are only partly in the range. For
// addresses 100 to 109, a point at 98 of size 4 covers 98 to 101, is clipped to 100 and 101, and
// sets bits 0 and 1.
void MarkDataCoverage(quint32 nDeviceID, quint16 nBlock, quint16 nFirstAddr, quint16 nCount,
                      QBitArray &objCovered)
{
    // In 32 bits, so a point reaching past address 65535 does not wrap.
    const quint32 nEnd = quint32(nFirstAddr) + nCount;
    const auto mark = [&](const DEVICE_DATA_PARA_S &stDataCfg) {
        if (stDataCfg.BLOCK != nBlock)
            return;
        const quint32 nFrom = std::max<quint32>(stDataCfg.Addr, nFirstAddr);
        const quint32 nTo = std::min<quint32>(quint32(stDataCfg.Addr) + stDataCfg.Size, nEnd);
        if (nFrom < nTo)
            objCovered.fill(true, int(nFrom - nFirstAddr), int(nTo - nFirstAddr));
    };
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return;
    const QList<DEVICE_DATA_PARA_S> &lstAll = *it;
    if (lstAll.size() < ADDRESS_INDEX_MIN_POINTS) {
        for (const DEVICE_DATA_PARA_S &stDataCfg : lstAll)
            mark(stDataCfg);
        return;
    }
    // A point that covers the first address starts at most one request's
    // quantity before it: no point is longer than a read can carry.
    const quint32 nLookBack = std::min<quint32>(nFirstAddr, MAX_INPUT_QUANTITY);
    const QVector<ADDRESS_KEY_S> &vecIndex = AddressIndexLocked(nDeviceID, lstAll);
    // nLookBack is no more than nFirstAddr, so the subtraction stops at address 0 instead of
    // wrapping. Points that start early but do not reach the range are dropped by mark.
    for (auto itKey = std::lower_bound(vecIndex.cbegin(), vecIndex.cend(),
                                       AddressKey(nBlock, nFirstAddr - nLookBack));
         itKey != vecIndex.cend() && itKey->nKey < AddressKey(nBlock, 0) + nEnd; ++itKey)
        mark(lstAll.at(itKey->nRow));
}

// Gives the named points in the order asked, then points with the same block, address and size
// that use other bits. Naming the point on bits 0 to 3 of register 10 also brings the one on bits
// 4 to 7. If one ID is missing, lstDataCfgs stays unchanged.
bool GetSameRegisterDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs,
                             QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return false;
    QList<DEVICE_DATA_PARA_S> lstNamed;
    for (quint32 nDataID : lstDataIDs) {
        const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
        if (!pData)
            return false;
        lstNamed.append(*pData);
    }
    lstDataCfgs = lstNamed;
    for (const DEVICE_DATA_PARA_S &stOther : *it) {
        for (const DEVICE_DATA_PARA_S &stNamed : qAsConst(lstNamed)) {
            if (stOther.BLOCK == stNamed.BLOCK && stOther.Addr == stNamed.Addr
                && stOther.Size == stNamed.Size
                && (stOther.BitOffset != stNamed.BitOffset || stOther.BitNum != stNamed.BitNum))
                lstDataCfgs.append(stOther);
        }
    }
    return true;
}

// Self data is answered first, without using the device ID or the data-point lock.
QString GetDataName(quint32 nDeviceID, quint32 nDataID)
{
    if (IsSelfDataID(nDataID)) {
        SELF_DATA_INFO_S stInfo;
        return GetSelfDataInfo(nDataID, stInfo) ? stInfo.strName : QString();
    }
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return QString();
    const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
    return pData ? pData->Name : QString();
}

// Address 26 gives "001AH" in mode 1 and "26" in the other modes.
QString DataAddressText(quint16 nAddrUIMode, quint16 nAddr)
{
    if (nAddrUIMode == 1)
        return QString::asprintf("%04XH", unsigned(nAddr));
    return QString::number(nAddr);
}

// Trimming only decides whether the name is blank; a name that counts is returned with its spaces.
QString DataPointLabel(const DEVICE_DATA_PARA_S &stData, int nDevType, quint16 nAddrUIMode)
{
    if (!stData.Name.trimmed().isEmpty() && stData.Name != QLatin1String("--"))
        return stData.Name;
    if (nDevType == DEV_TYPE_HOST)
        return QStringLiteral("ID %1").arg(stData.ID);
    return GetEnumName(ENUM_KEY_DATA_AREA, stData.BLOCK) + QLatin1Char(' ') + DataAddressText(nAddrUIMode, stData.Addr);
}

// Point and device are fetched under separate locks. If the device record is missing, type 0 and
// address mode 0 are used instead.
QString GetDataLabel(quint32 nDeviceID, quint32 nDataID)
{
    if (IsSelfDataID(nDataID))
        return GetDataName(nDeviceID, nDataID);
    DEVICE_DATA_PARA_S stData;
    if (!GetDeviceDataCfg(nDeviceID, nDataID, stData))
        return QString();
    DEVICE_PARA_S stDevice;
    const bool bDevice = GetDeviceCfg(nDeviceID, stDevice);
    return DataPointLabel(stData, bDevice ? int(stDevice.DeviceType) : 0, bDevice ? stDevice.AddrUIMode : 0);
}

int GetDataRowIndex(quint32 nDeviceID, quint32 nDataID)
{
    if (IsSelfDataID(nDataID))
        return -1;
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return -1;
    const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
    return pData ? pData->nRowIndex : -1;
}

int GetDataShowType(quint32 nDeviceID, quint32 nDataID)
{
    if (IsSelfDataID(nDataID)) {
        SELF_DATA_INFO_S stInfo;
        return GetSelfDataInfo(nDataID, stInfo) ? int(stInfo.nShowType) : -1;
    }
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return -1;
    const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
    return pData ? int(pData->ShowType) : -1;
}

// Names must match exactly, including case. Of several equal names the first in list order is
// taken, for devices as for points.
bool FindDataCfgByName(const QString &strDeviceName, const QString &strDataName,
                       quint32 &nDeviceID, DEVICE_DATA_PARA_S &stDataCfg)
{
    return FindDataCfgOfDevice(strDeviceName, nDeviceID, stDataCfg,
                               [&](const DEVICE_DATA_PARA_S &stData) { return stData.Name == strDataName; });
}

// Matches only the start address: a 2-register point at 100 is not found through 101.
bool FindDataCfgByAddr(const QString &strDeviceName, quint16 nBlock, quint16 nAddr,
                       quint32 &nDeviceID, DEVICE_DATA_PARA_S &stDataCfg)
{
    return FindDataCfgOfDevice(strDeviceName, nDeviceID, stDataCfg, [&](const DEVICE_DATA_PARA_S &stData) {
        return stData.BLOCK == nBlock && stData.Addr == nAddr;
    });
}

// Looks only in the device's list; self data IDs get no separate treatment here or in
// IsDataCycleRead.
bool IsDataCfgExist(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    return it != g_hashDataCfg.constEnd() && FindByID(*it, nDataID);
}

bool IsDataCycleRead(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.constFind(nDeviceID);
    if (it == g_hashDataCfg.constEnd())
        return false;
    const DEVICE_DATA_PARA_S *pData = FindByID(*it, nDataID);
    return pData && pData->IsBRead != 0;
}

QList<DEVICE_DATA_PARA_S> SortBlockDataCfgs(quint16 nBlock, const QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    // Each record goes before the first one that is not smaller, so records
    // with equal keys come out in reverse list order.
    QList<DEVICE_DATA_PARA_S> lstSorted;
    for (const DEVICE_DATA_PARA_S &stDataCfg : lstDataCfgs) {
        if (stDataCfg.BLOCK != nBlock)
            continue;
        const auto it = std::lower_bound(lstSorted.begin(), lstSorted.end(), stDataCfg, AddrLess);
        lstSorted.insert(it, stDataCfg);
    }
    return lstSorted;
}

// Sorts by block, then by AddrLess inside each block. Records keep their IDs; only their order and
// nRowIndex change.
void SortDeviceDataCfgsByBlock(quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it == g_hashDataCfg.end())
        return;
    QList<DEVICE_DATA_PARA_S> lstSorted;
    for (quint16 nBlock = 0; nBlock <= LAST_DATA_BLOCK; ++nBlock)
        lstSorted += SortBlockDataCfgs(nBlock, *it);
    // Points of an unknown block (read from a hand-edited profile) are kept
    // at the end rather than dropped.
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(*it)) {
        if (stDataCfg.BLOCK > LAST_DATA_BLOCK)
            lstSorted.append(stDataCfg);
    }
    RenumberRows(lstSorted);
    *it = lstSorted;
}

// Puts the named points first, in the given order. Stored IDs 1, 2, 3, 4 with lstDataIDs 3, 3, 1,
// 9 become 3, 1, 2, 4: the second 3 and the unknown 9 are skipped.
void ReorderDeviceDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    if (nDeviceID == 0)
        return;
    QMutexLocker objLock(&g_mtxDataCfg);
    QList<DEVICE_DATA_PARA_S> &lstStored = g_hashDataCfg[nDeviceID];
    DataCfgsChanged();
    QHash<quint32, int> hashFirstRow;
    // Runs backwards so that, if an ID occurs twice, the lower row is written last and stays.
    for (int i = lstStored.size() - 1; i >= 0; --i)
        hashFirstRow.insert(lstStored.at(i).ID, i);
    QList<DEVICE_DATA_PARA_S> lstOrdered;
    for (quint32 nDataID : lstDataIDs) {
        // Taking a row out of the index also keeps a repeated ID from
        // duplicating the data point.
        const auto it = hashFirstRow.find(nDataID);
        if (it == hashFirstRow.end())
            continue;
        lstOrdered.append(lstStored.at(*it));
        hashFirstRow.erase(it);
    }
    // Points the list does not name (learnt by a slave since the caller
    // read the list) stay, after the others.
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstStored)) {
        const auto it = hashFirstRow.find(stData.ID);
        // Comparing addresses makes sure this is the very record the index names, not another with
        // the same ID. It works because neither the loop nor at() copies the list.
        if (it != hashFirstRow.end() && &lstStored.at(*it) == &stData) {
            lstOrdered.append(stData);
            hashFirstRow.erase(it);
        }
    }
    RenumberRows(lstOrdered);
    lstStored = lstOrdered;
}

// Gives IDs by position, so 4, 9, 2 become 1, 2, 3. An ID read earlier may name another point
// afterwards.
void RenumberDeviceDataCfgs(quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it == g_hashDataCfg.end())
        return;
    for (int i = 0; i < it->size(); ++i) {
        (*it)[i].ID = quint32(i) + 1;
        (*it)[i].nRowIndex = i;
    }
}

// Replaces the destination's points with the source's, keeping IDs and rows, and then copies the
// source's GROUPS. When the source has no list, nothing changes and the result is false.
bool SyncDeviceDataCfgs(quint32 nSrcDeviceID, quint32 nDstDeviceID)
{
    {
        QMutexLocker objLock(&g_mtxDataCfg);
        const auto it = g_hashDataCfg.constFind(nSrcDeviceID);
        if (it == g_hashDataCfg.constEnd()) {
            objLock.unlock();
            qDebug().noquote() << "ERROR: Syn Device Data Cfg:" << nDstDeviceID;
            return false;
        }
        // Copied out first, because inserting into the hash can move its entries and make the
        // iterator invalid.
        const QList<DEVICE_DATA_PARA_S> lstSrc = *it;
        g_hashDataCfg.insert(nDstDeviceID, lstSrc);
        DataCfgsChanged();
    }
    QMutexLocker objLock(&g_mtxDeviceCfg);
    QStringList lstGroups;
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.ID == nSrcDeviceID) {
            lstGroups = stCfg.GROUPS;
            break;
        }
    }
    // If the source has no device record, lstGroups is empty here and the destination's groups are
    // cleared.
    for (DEVICE_PARA_S &stCfg : g_lstDeviceCfg) {
        if (stCfg.ID == nDstDeviceID) {
            stCfg.GROUPS = lstGroups;
            break;
        }
    }
    return true;
}
