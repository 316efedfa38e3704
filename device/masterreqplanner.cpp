/*
 * Plans the Modbus reads and writes for one device's points. A build looks up the points'
 * configuration, gathers them into spans within one block, either point by point or through
 * SplitIntoGroups with a test that says when a span must end, and makes one request per span.
 * Reads end in NewReadRequest, writes in AppendWriteRequest, where FillWriteReqData lays the
 * values out as coil or register bytes. A build is all or nothing: one unusable block or value
 * gives an empty list, though serial numbers drawn by then stay spent.
 */
#include "device/masterreqplanner.h"

#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"

#include <QDebug>

#include <algorithm>

namespace {

// Compared with the device's configured PackWay, so renumbering these would change how existing
// configurations are packed.
enum : quint16 {
    PACK_WAY_BY_LINE = 0,
    PACK_WAY_BY_ADDRESS = 1,
    PACK_WAY_BY_LIST_ORDER = 2,
};

constexpr quint8 FUNC_WRITE_COILS = 15;
constexpr quint8 FUNC_WRITE_REGS = 16;

bool HasDataID(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs, quint32 nDataID)
{
    return std::any_of(lstDataCfgs.cbegin(), lstDataCfgs.cend(),
                       [nDataID](const DEVICE_DATA_PARA_S &stData) { return stData.ID == nDataID; });
}

// Searches from the back so that the last of several values for one point wins: 5 then 8 gives 8.
// Null means no value was given, which FillWriteReqData tells apart from a value that does not
// convert. The pointer leads into objValues and holds only while that list is unchanged.
const DATA_VALUE_S *LastValueOf(const DTL_DATA_VALUE &objValues, quint32 nDataID)
{
    for (int i = objValues.size() - 1; i >= 0; --i) {
        if (objValues.at(i).nDataID == nDataID)
            return &objValues.at(i);
    }
    return nullptr;
}

// A point that leaves some bits of its registers to other points.
bool IsPartialRegister(const DEVICE_DATA_PARA_S &stData)
{
    // A 4-bit field in one register is partial (4 < 16); a 32-bit value in two registers is not
    // (32 < 32 is false).
    return stData.BitNum < 16 * stData.Size;
}

} // namespace

// The device's parameters are copied here, so a later change to them needs a new planner. Points
// and current values are looked up at each build instead.
CMasterReqPlanner::CMasterReqPlanner(quint32 nDeviceID, const DEVICE_PARA_S &stDevicePara, SN_SOURCE fnNextSN)
    : nDeviceID(nDeviceID), stDevicePara(stDevicePara), fnNextSN(std::move(fnNextSN))
{
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildReadReqs(const QList<quint32> &lstDataIDs) const
{
    switch (stDevicePara.PackWay) {
    case PACK_WAY_BY_LINE:
        return BuildReadReqsWay0(lstDataIDs);
    case PACK_WAY_BY_ADDRESS:
        return BuildReadReqsWay1(lstDataIDs);
    case PACK_WAY_BY_LIST_ORDER:
        return BuildReadReqsWay2(lstDataIDs);
    default:
        qDebug().noquote() << "Error PackWay:" << stDevicePara.PackWay;
        return {};
    }
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildReadReqsWay0(const QList<quint32> &lstDataIDs) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetDeviceDataCfgsByIDs(nDeviceID, lstDataIDs, lstDataCfgs))
        return {};
    QList<MASTER_REQ_DATA_S> lstReqs;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs)) {
        const MASTER_REQ_DATA_S stReq = NewReadRequest(stData.BLOCK, GROUP_S{stData.Addr, stData.Size, {stData}});
        // An unreadable block shows only after the request is made, as function code 0, and then
        // drops the requests already built too.
        if (stReq.nFuncCode == 0)
            return {};
        lstReqs.append(stReq);
    }
    return lstReqs;
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildReadReqsWay1(const QList<quint32> &lstDataIDs) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetDeviceDataCfgsByIDs(nDeviceID, lstDataIDs, lstDataCfgs))
        return {};
    // Sorting first lets points that are neighbours by address share a request even when they are
    // far apart in the list.
    return BuildGroupedReads(SortDataCfgsByBlock(lstDataCfgs));
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildReadReqsWay2(const QList<quint32> &lstDataIDs) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetDeviceDataCfgsByIDs(nDeviceID, lstDataIDs, lstDataCfgs))
        return {};
    // Keeps the order of the looked-up points within each block, so only points that follow one
    // another in it can share a request.
    return BuildGroupedReads(GroupDataCfgsByBlock(lstDataCfgs));
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildWriteReqs(const DTL_DATA_VALUE &objValues) const
{
    switch (stDevicePara.PackWay) {
    case PACK_WAY_BY_LINE:
        return BuildWriteReqsWay0(objValues);
    case PACK_WAY_BY_ADDRESS:
        return BuildWriteReqsWay1(objValues);
    case PACK_WAY_BY_LIST_ORDER:
        return BuildWriteReqsWay2(objValues);
    default:
        qDebug().noquote() << "Error PackWay:" << stDevicePara.PackWay;
        return {};
    }
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildWriteReqsWay0(const DTL_DATA_VALUE &objValues) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetDeviceDataCfgsByIDs(nDeviceID, DataIDsOf(objValues), lstDataCfgs))
        return {};
    QList<MASTER_REQ_DATA_S> lstReqs;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs)) {
        // The full value list goes along, not just this point's value: when two bit fields of one
        // register are both given, each one's request then carries both new values, and the second
        // does not put back the old bits of the first.
        if (!AppendWriteRequest(objValues, stData.BLOCK, GROUP_S{stData.Addr, stData.Size, {stData}}, lstReqs))
            return {};
    }
    return lstReqs;
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildWriteReqsWay1(const DTL_DATA_VALUE &objValues) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetSameRegisterDataCfgs(nDeviceID, DataIDsOf(objValues), lstDataCfgs))
        return {};
    return BuildGroupedWrites(objValues, SortDataCfgsByBlock(lstDataCfgs));
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildWriteReqsWay2(const DTL_DATA_VALUE &objValues) const
{
    if (!fnNextSN)
        return {};
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    if (!GetSameRegisterDataCfgs(nDeviceID, DataIDsOf(objValues), lstDataCfgs))
        return {};
    return BuildGroupedWrites(objValues, GroupDataCfgsByBlock(lstDataCfgs));
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::SplitRefusedRead(const MASTER_REQ_DATA_S &stRefused) const
{
    if (!fnNextSN || stRefused.objDataCfgs.isEmpty())
        return {};
    // A request does not hold its block, so the block is found again from the function code.
    const quint16 nBlock = quint16(GetFuncCodeBlock(stRefused.nFuncCode));
    QList<DEVICE_DATA_PARA_S> lstByAddr = stRefused.objDataCfgs;
    std::stable_sort(lstByAddr.begin(), lstByAddr.end(),
                     [](const DEVICE_DATA_PARA_S &a, const DEVICE_DATA_PARA_S &b) { return a.Addr < b.Addr; });
    // Runs of points that touch or overlap, split where an address no point
    // covers lies between them.
    const auto fnRuns = [](const QList<DEVICE_DATA_PARA_S> &lstPoints, bool bSameSpanOnly) {
        QList<GROUP_S> lstRuns;
        quint32 nRunEnd = 0;
        for (const DEVICE_DATA_PARA_S &stData : lstPoints) {
            // Kept in 32 bits because a point at address 65535 with size 1 ends at 65536, which
            // would wrap to 0 in 16 bits.
            const quint32 nEnd = quint32(stData.Addr) + stData.Size;
            // With bSameSpanOnly a point joins only a run of exactly its own start and size, so
            // bit fields of one register stay together. Otherwise touching is enough: after a run
            // covering 0 to 3 the end is 4, and a point at 4 joins while one at 5 starts a new
            // run.
            const bool bJoins = !lstRuns.isEmpty()
                                && (bSameSpanOnly ? lstRuns.last().nStart == stData.Addr
                                                        && lstRuns.last().nQuantity == stData.Size
                                                  : stData.Addr <= nRunEnd);
            if (!bJoins) {
                lstRuns.append(GROUP_S{stData.Addr, stData.Size, {stData}});
                nRunEnd = nEnd;
                continue;
            }
            GROUP_S &stRun = lstRuns.last();
            stRun.objDataCfgs.append(stData);
            // A point inside the run must not shorten it: after address 0 size 4, a point at 1
            // size 1 ends at 2 and the end stays 4.
            nRunEnd = std::max(nRunEnd, nEnd);
            stRun.nQuantity = quint16(nRunEnd - stRun.nStart);
        }
        return lstRuns;
    };
    QList<GROUP_S> lstParts = fnRuns(lstByAddr, false);
    // One run means there was no hole to leave out, so the read is cut at each change of span
    // instead.
    if (lstParts.size() < 2)
        lstParts = fnRuns(lstByAddr, true);
    // A single span would only give the same read again, so the empty list tells the caller there
    // is nothing left to split.
    if (lstParts.size() < 2)
        return {};
    QList<MASTER_REQ_DATA_S> lstReqs;
    for (const GROUP_S &stPart : qAsConst(lstParts)) {
        MASTER_REQ_DATA_S stReq = NewReadRequest(nBlock, stPart);
        // NewRequest leaves the kind at its default, a one-time read, so a part of a cyclic read
        // needs the kind copied over.
        stReq.nReqKind = stRefused.nReqKind;
        lstReqs.append(stReq);
    }
    return lstReqs;
}

QMap<quint16, QList<DEVICE_DATA_PARA_S>> CMasterReqPlanner::SortDataCfgsByBlock(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    QMap<quint16, QList<DEVICE_DATA_PARA_S>> mapBlocks;
    for (const DEVICE_DATA_PARA_S &stData : lstDataCfgs) {
        QList<DEVICE_DATA_PARA_S> &lstBlock = mapBlocks[stData.BLOCK];
        const auto itPos = std::find_if(lstBlock.begin(), lstBlock.end(),
                                        [&stData](const DEVICE_DATA_PARA_S &stOther) { return stOther.Addr >= stData.Addr; });
        // Points of equal address end up in reverse order of arrival, since each newcomer goes in
        // front of its equals.
        lstBlock.insert(itPos, stData);
    }
    return mapBlocks;
}

// The points in stReq.objDataCfgs must already be set, and nStart is the configured address,
// without AddrOffset. A false can come after the function code was set, so the caller must then
// drop the request, as AppendWriteRequest does.
bool CMasterReqPlanner::FillWriteReqData(const DTL_DATA_VALUE &objValues, MASTER_REQ_DATA_S &stReq, quint16 nBlock,
                                         quint16 nStart, quint16 nQuantity) const
{
    const quint8 nFuncCode = GetWriteFuncCode(nBlock, nQuantity);
    if (nFuncCode == 0)
        return false;
    stReq.nFuncCode = nFuncCode;

    const bool bBits = IsBitBlock(nBlock);
    // One byte per coil or two per register. The zero fill matters because values are merged in
    // with OR below.
    QByteArray objBuffer(bBits ? nQuantity : 2 * nQuantity, '\0');
    // A working copy, so that points merged in only for their bits do not become part of the
    // request's own list.
    QList<DEVICE_DATA_PARA_S> lstWorking = stReq.objDataCfgs;
    if (!bBits) {
        // The other bit fields of a written register keep their current values.
        QList<DEVICE_DATA_PARA_S> lstAll;
        GetDeviceDataCfgs(nDeviceID, lstAll);
        for (const DEVICE_DATA_PARA_S &stData : qAsConst(stReq.objDataCfgs)) {
            if (stData.BitNum == 16 * stData.Size)
                continue;
            for (const DEVICE_DATA_PARA_S &stOther : qAsConst(lstAll)) {
                // Only fields starting at the same address are merged, and the ID check keeps a
                // point already in the list from being added twice.
                if (stOther.BLOCK == stData.BLOCK && stOther.Addr == stData.Addr && IsPartialRegister(stOther)
                    && !HasDataID(lstWorking, stOther.ID))
                    lstWorking.append(stOther);
            }
        }
    }

    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstWorking)) {
        const QByteArray objBytes
            = data_convt::ConvertDataFromStringToNet(stData, GetWriteValueText(stData.ID, objValues));
        // A given value that cannot be written refuses the whole write; a
        // merged current value that cannot be written leaves its bits at 0.
        if (objBytes.isEmpty() && LastValueOf(objValues, stData.ID))
            return false;
        // For a span starting at 100, the point at 102 begins at byte 2 for coils and at byte 4
        // for registers.
        const int nOffset = bBits ? stData.Addr - nStart : 2 * (stData.Addr - nStart);
        for (int k = 0; k < objBytes.size(); ++k) {
            const int nIndex = nOffset + k;
            // A merged field may be longer than the span being written; its bytes beyond the
            // buffer are left out.
            if (nIndex >= 0 && nIndex < objBuffer.size())
                objBuffer[nIndex] = char(objBuffer.at(nIndex) | objBytes.at(k));
        }
    }
    // AddrOffset enters only the address that is sent; the buffer offsets above are counted from
    // the configured start.
    stReq.objData = BuildWriteRequestData(nFuncCode, quint16(nStart + stDevicePara.AddrOffset), objBuffer,
                                          stDevicePara.BlockBitOder);
    return true;
}

// The single-write codes 5 and 6 need a quantity of exactly 1 and the matching OneCoil0F or
// OneReg10 switch at 0. Any other quantity, including the 0 that BuildGroupedWrites passes, gives
// the multiple-write code.
quint8 CMasterReqPlanner::GetWriteFuncCode(quint16 nBlock, quint16 nQuantity) const
{
    switch (nBlock) {
    case DATA_BLOCK_HOLDING_REGS:
        return (stDevicePara.OneReg10 != 0 || nQuantity != 1) ? FUNC_WRITE_REGS : 6;
    case DATA_BLOCK_COILS:
        return (stDevicePara.OneCoil0F != 0 || nQuantity != 1) ? FUNC_WRITE_COILS : 5;
    default:
        return 0;
    }
}

QString CMasterReqPlanner::GetWriteValueText(quint32 nDataID, const DTL_DATA_VALUE &objValues) const
{
    // A given value is returned even when it is empty; the "0" below stands in only for a current
    // value the store does not have.
    if (const DATA_VALUE_S *pValue = LastValueOf(objValues, nDataID))
        return pValue->strValue;
    const QString strCurrent = CRealValueStore::GetInstance()->GetValue(nDeviceID, nDataID);
    return strCurrent.isEmpty() ? QStringLiteral("0") : strCurrent;
}

QMap<quint16, QList<DEVICE_DATA_PARA_S>> CMasterReqPlanner::GroupDataCfgsByBlock(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    QMap<quint16, QList<DEVICE_DATA_PARA_S>> mapBlocks;
    for (const DEVICE_DATA_PARA_S &stData : lstDataCfgs)
        mapBlocks[stData.BLOCK].append(stData);
    return mapBlocks;
}

// Fills one group greedily and asks fnClose, before each further point, whether the group must end
// first. The test never runs on a lone point, so a point larger than a limit still gets a group of
// its own.
QList<CMasterReqPlanner::GROUP_S> CMasterReqPlanner::SplitIntoGroups(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs,
                                                                     const CLOSE_TEST &fnClose)
{
    QList<GROUP_S> lstGroups;
    GROUP_S stGroup;
    bool bOpen = false;
    for (int i = 0; i < lstDataCfgs.size(); ++i) {
        const DEVICE_DATA_PARA_S &stData = lstDataCfgs.at(i);
        if (!bOpen) {
            stGroup = GROUP_S{stData.Addr, stData.Size, {stData}};
            bOpen = true;
        } else {
            stGroup.objDataCfgs.append(stData);
            // The larger quantity is kept because a point may lie inside the span: from start 10
            // with quantity 4, a point at 11 size 1 reaches only 2.
            stGroup.nQuantity = std::max(stGroup.nQuantity, quint16(stData.Addr + stData.Size - stGroup.nStart));
        }
        // The end of the list is tested first, which keeps at(i + 1) within range and closes the
        // last group.
        if (i + 1 == lstDataCfgs.size() || fnClose(stGroup.nStart, stData, lstDataCfgs.at(i + 1))) {
            lstGroups.append(stGroup);
            bOpen = false;
        }
    }
    return lstGroups;
}

bool CMasterReqPlanner::ReadGroupClosed(quint8 nFuncCode, quint16 nStart, const DEVICE_DATA_PARA_S &stLast,
                                        const DEVICE_DATA_PARA_S &stNext) const
{
    if (IsOutOfRequestBlock(nFuncCode, nStart, stNext.Addr, stNext.Size))
        return true;
    const bool bBits = nFuncCode == 1 || nFuncCode == 2;
    // The span if the next point joined: start 100 and a point at 108 size 2 give 10, which closes
    // the group when the limit is 9 and not when it is 10.
    const int nSpan = stNext.Addr - nStart + stNext.Size;
    if (nSpan > (bBits ? stDevicePara.mr_bit : stDevicePara.mr_reg))
        return true;
    // The gap counts from the point added last; an overlapping point always joins.
    const int nLastEnd = stLast.Addr + stLast.Size;
    // With the last point ending at 12 and the next at 15 the gap is 3: a configured gap of 3
    // joins them, 2 does not.
    return nLastEnd <= stNext.Addr
        && stNext.Addr - nLastEnd > (bBits ? stDevicePara.BitGap : stDevicePara.RegGap);
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildGroupedReads(const QMap<quint16, QList<DEVICE_DATA_PARA_S>> &mapBlocks) const
{
    QList<MASTER_REQ_DATA_S> lstReqs;
    // The map runs in rising BLOCK order, so requests come out by block and not in the order the
    // IDs were given.
    for (auto it = mapBlocks.cbegin(); it != mapBlocks.cend(); ++it) {
        const quint8 nFuncCode = GetReadFuncCode(it.key());
        if (nFuncCode == 0)
            return {};
        const QList<GROUP_S> lstGroups
            = SplitIntoGroups(it.value(), [this, nFuncCode](quint16 nStart, const DEVICE_DATA_PARA_S &stLast,
                                                            const DEVICE_DATA_PARA_S &stNext) {
                  return ReadGroupClosed(nFuncCode, nStart, stLast, stNext);
              });
        for (const GROUP_S &stGroup : lstGroups)
            lstReqs.append(NewReadRequest(it.key(), stGroup));
    }
    return lstReqs;
}

QList<MASTER_REQ_DATA_S> CMasterReqPlanner::BuildGroupedWrites(const DTL_DATA_VALUE &objValues,
                                                               const QMap<quint16, QList<DEVICE_DATA_PARA_S>> &mapBlocks) const
{
    QList<MASTER_REQ_DATA_S> lstReqs;
    for (auto it = mapBlocks.cbegin(); it != mapBlocks.cend(); ++it) {
        // The group limit is that of the multiple-write code of the block.
        const quint8 nFuncCode = GetWriteFuncCode(it.key(), 0);
        if (nFuncCode == 0)
            return {};
        // Writes never bridge a gap: untouched addresses between points
        // would be overwritten.
        const QList<GROUP_S> lstGroups
            = SplitIntoGroups(it.value(), [nFuncCode](quint16 nStart, const DEVICE_DATA_PARA_S &stLast,
                                                      const DEVICE_DATA_PARA_S &stNext) {
                  // Touching points still join: after a point ending at 12, one at 12 goes on and
                  // one at 13 starts a new write.
                  return stLast.Addr + stLast.Size < stNext.Addr
                      || IsOutOfRequestBlock(nFuncCode, nStart, stNext.Addr, stNext.Size);
              });
        for (const GROUP_S &stGroup : lstGroups) {
            if (!AppendWriteRequest(objValues, it.key(), stGroup, lstReqs))
                return {};
        }
    }
    return lstReqs;
}

// Calls fnNextSN without a check, so the public builders test it first; an empty std::function
// would throw here.
MASTER_REQ_DATA_S CMasterReqPlanner::NewRequest(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs, bool bNeedResp) const
{
    MASTER_REQ_DATA_S stReq;
    stReq.nSN = fnNextSN();
    stReq.nAddr = stDevicePara.Addr;
    stReq.bNeedResp = bNeedResp ? 1 : 0;
    stReq.nCRCByteOrder = stDevicePara.CRCByteOder;
    // The slowest point sets the pace of the whole request: time-outs of 200 and 500 give at least
    // 500. The fold starts from the record's defaults, so those act as lower bounds.
    for (const DEVICE_DATA_PARA_S &stData : lstDataCfgs) {
        stReq.nIntervalTime = std::max(stReq.nIntervalTime, stData.IntervalTime);
        stReq.nResendCount = std::max(stReq.nResendCount, stData.ResendCount);
        stReq.nTimeout = std::max(stReq.nTimeout, stData.Time);
    }
    stReq.objDataCfgs = lstDataCfgs;
    return stReq;
}

MASTER_REQ_DATA_S CMasterReqPlanner::NewReadRequest(quint16 nBlock, const GROUP_S &stGroup) const
{
    MASTER_REQ_DATA_S stReq = NewRequest(stGroup.objDataCfgs, true);
    stReq.nFuncCode = GetReadFuncCode(nBlock);
    // Start 100 with an AddrOffset of 1 asks for address 101, while the points in the request keep
    // their configured addresses.
    stReq.objData = BuildReadRequestData(quint16(stGroup.nStart + stDevicePara.AddrOffset), stGroup.nQuantity);
    return stReq;
}

bool CMasterReqPlanner::AppendWriteRequest(const DTL_DATA_VALUE &objValues, quint16 nBlock, const GROUP_S &stGroup,
                                           QList<MASTER_REQ_DATA_S> &lstReqs) const
{
    // A reply is expected only while IsBCDevice is 0.
    MASTER_REQ_DATA_S stReq = NewRequest(stGroup.objDataCfgs, stDevicePara.IsBCDevice == 0);
    if (!FillWriteReqData(objValues, stReq, nBlock, stGroup.nStart, stGroup.nQuantity))
        return false;
    lstReqs.append(stReq);
    return true;
}

QList<quint32> CMasterReqPlanner::DataIDsOf(const DTL_DATA_VALUE &objValues)
{
    QList<quint32> lstDataIDs;
    for (const DATA_VALUE_S &stValue : objValues)
        lstDataIDs.append(stValue.nDataID);
    return lstDataIDs;
}
