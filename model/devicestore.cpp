/*
 * Holds the device list with its channels and units, the commands stored per device, and lookups
 * of port names and remarks. Adding or changing a device first runs checks that each take the
 * device lock for themselves, then writes the record; the result is RESULT_OK or a message text.
 * New and changed records are not put in order at once: functions that depend on the order first
 * call GroupLocked, which brings devices with the same first channel together. No function here
 * holds two of the store's locks at a time, so helpers that lock are called before a lock is
 * taken.
 */
#include "model/devicestore.h"

#include "app/msgtable.h"
#include "model/portparastore.h"
#include "model/storecontainers.h"
#include "model/storeids.h"

#include <QDebug>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <numeric>

using namespace store;

namespace {

// Highest unit accepted when devices are added or changed, although the 16-bit unit field could
// hold more.
constexpr quint16 MAX_UNIT = 255;

QString Msg(int nMsgID)
{
    return GetMsgText(nMsgID);
}

// The first channel decides which block a device belongs to. The empty check has to come first, as
// first() needs an element.
bool HasFirstPort(const DEVICE_PARA_S &stCfg, const QString &strPortName)
{
    return !stCfg.PORTS.isEmpty() && stCfg.PORTS.first() == strPortName;
}

// An empty lstPorts gives false; ModifyModbusDeviceCfg relies on this when no channel was added.
bool ListsAnyPort(const DEVICE_PARA_S &stCfg, const QStringList &lstPorts)
{
    for (const QString &strPort : lstPorts) {
        if (stCfg.PORTS.contains(strPort))
            return true;
    }
    return false;
}

// Regroups the list by first channel, keeping the order in which each first
// channel first appears and the order inside each group; records without
// channels stay on their own. Called under the device lock. A list that is
// already grouped is left untouched.
void GroupLocked(QList<DEVICE_PARA_S> &lstCfgs)
{
    const int nCount = lstCfgs.size();
    QHash<QString, int> hashGroupStart;
    // Holds for each record the index of the first record with the same first channel. First
    // channels A, B, A and none give 0, 1, 0, 3; the step from 1 back to 0 shows that the list is
    // not grouped, and sorting yields records 0, 2, 1, 3.
    QVector<int> vecGroup(nCount);
    bool bGrouped = true;
    for (int i = 0; i < nCount; ++i) {
        const DEVICE_PARA_S &stCfg = lstCfgs.at(i);
        if (stCfg.PORTS.isEmpty()) {
            vecGroup[i] = i;
        } else {
            auto it = hashGroupStart.constFind(stCfg.PORTS.first());
            if (it == hashGroupStart.constEnd())
                it = hashGroupStart.insert(stCfg.PORTS.first(), i);
            vecGroup[i] = *it;
        }
        if (i > 0 && vecGroup[i] < vecGroup[i - 1])
            bGrouped = false;
    }
    if (bGrouped)
        return;

    QVector<int> vecOrder(nCount);
    std::iota(vecOrder.begin(), vecOrder.end(), 0);
    // The sort has to be stable, or devices of one channel would lose the order the user gave
    // them.
    std::stable_sort(vecOrder.begin(), vecOrder.end(),
                     [&vecGroup](int a, int b) { return vecGroup[a] < vecGroup[b]; });
    QList<DEVICE_PARA_S> lstGrouped;
    lstGrouped.reserve(nCount);
    for (int nIndex : vecOrder)
        lstGrouped.append(lstCfgs.at(nIndex));
    // Positions and references taken from the list before this call no longer hold, so callers
    // look records up after grouping.
    lstCfgs.swap(lstGrouped);
}

// Defaults of a new Modbus or host device besides what the caller sets.
DEVICE_PARA_S NewDeviceRecord(const QString &strName, const QStringList &lstPorts,
                              quint32 nDeviceType, quint16 nUnit)
{
    // The ID is not set here; AppendDevice assigns it.
    DEVICE_PARA_S stCfg;
    stCfg.Name = strName;
    stCfg.PORTS = lstPorts;
    stCfg.DeviceType = nDeviceType;
    stCfg.Addr = nUnit;
    stCfg.CRCByteOder = 1;
    stCfg.PackWay = 1;
    stCfg.RegGap = 5;
    stCfg.mr_reg = 125;
    stCfg.mr_bit = 2000;
    return stCfg;
}

// Gives the record a new ID and appends it. Only the GUI thread adds devices,
// so the ID stays free between the two lock periods.
quint32 AppendDevice(DEVICE_PARA_S stCfg)
{
    // NewDeviceID takes the device lock itself, so it runs before this function locks.
    stCfg.ID = NewDeviceID();
    QMutexLocker objLock(&g_mtxDeviceCfg);
    g_lstDeviceCfg.append(stCfg);
    return stCfg.ID;
}

} // namespace

// The ID is not reserved: it counts as used only once a record with it is in the list.
quint32 NewDeviceID()
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    return NextStoreID(g_lstDeviceCfg, MAX_DEVICE_DATA_ID);
}

// A master on COM3 with unit 7 becomes "[M]COM3-007", a slave on COM3 and COM4 "[S]COM3e-007".
// Other combinations, such as a host device or a master on two channels, have no default and give
// an empty name.
QString MakeDefaultDeviceName(quint32 nDeviceType, const QStringList &lstPorts, quint16 nUnit)
{
    if (nDeviceType == DEV_TYPE_MB_MASTER && lstPorts.size() == 1)
        return "[M]" + lstPorts.first() + QString::asprintf("-%03d", nUnit);
    if (nDeviceType == DEV_TYPE_MB_SLAVE && lstPorts.size() == 1)
        return "[S]" + lstPorts.first() + QString::asprintf("-%03d", nUnit);
    if (nDeviceType == DEV_TYPE_MB_SLAVE && lstPorts.size() > 1)
        return "[S]" + lstPorts.first() + QString::asprintf("e-%03d", nUnit);
    return QString();
}

// Rebuilds the default name from the stored channels and unit and compares it with the stored
// name. "[M]COM3-007" moved to COM4 and unit 8 becomes "[M]COM4-008", while a name that was typed
// in stays. The result is empty when the device is unknown or when the old or new combination has
// no default.
QString RenewDefaultDeviceName(quint32 nDeviceID, const QStringList &lstPorts, quint16 nUnit)
{
    DEVICE_PARA_S stStored;
    if (!GetDeviceCfg(nDeviceID, stStored))
        return QString();
    const QString strDefault = MakeDefaultDeviceName(stStored.DeviceType, stStored.PORTS, stStored.Addr);
    if (strDefault.isEmpty()) {
        qDebug().noquote() << "Make Default Name Error:" << stStored.Name
                           << " Num:" << stStored.PORTS.size();
        return QString();
    }
    if (stStored.Name != strDefault)
        return stStored.Name;
    return MakeDefaultDeviceName(stStored.DeviceType, lstPorts, nUnit);
}

// Adds one device per unit from nFirstUnit to nLastUnit and appends the IDs to lstNewIDs without
// clearing it. Units already in use are passed over: for 1 to 5 with 3 taken, four devices are
// added and the result is RESULT_OK. A message text means that none was added.
QString AddDeviceCfgs(const QStringList &lstPorts, QList<quint32> &lstNewIDs,
                      quint32 nDeviceType, quint16 nFirstUnit, quint16 nLastUnit)
{
    if (nLastUnit < nFirstUnit)
        return Msg(324);
    if (nFirstUnit > MAX_UNIT || nLastUnit > MAX_UNIT)
        return Msg(325);
    // A Modbus device without a channel could never run nor be changed.
    if (lstPorts.isEmpty())
        return Msg(328);
    // Devices of different types may not share a channel, so this is checked once for the whole
    // range before the first device is added.
    if (IsPortUsedByOtherType(lstPorts, nDeviceType))
        return Msg(326);

    bool bSkipped = false;
    bool bAdded = false;
    for (int nUnit = nFirstUnit; nUnit <= nLastUnit; ++nUnit) {
        if (IsUnitUsedOnPorts(lstPorts, quint16(nUnit))) {
            bSkipped = true;
            continue;
        }
        lstNewIDs.append(AppendDevice(NewDeviceRecord(
            MakeDefaultDeviceName(nDeviceType, lstPorts, quint16(nUnit)), lstPorts, nDeviceType,
            quint16(nUnit))));
        bAdded = true;
    }
    if (bSkipped && !bAdded)
        return Msg(327);
    return QString(RESULT_OK);
}

// All host devices get the same channel name and unit 0, so GroupLocked keeps them in one block.
// The unit check is not run, since they would all collide.
QString AddHostDeviceCfg(const QString &strName, quint32 &nNewID)
{
    nNewID = AppendDevice(NewDeviceRecord(strName, {HOST_PORT_NAME}, DEV_TYPE_HOST, 0));
    return QString(RESULT_OK);
}

// For a host device only the name is taken from stCfg; channel, unit and address mode are set to
// fixed values. An unknown ID has type -1 and so goes to ModifyModbusDeviceCfg, which reports it.
QString ModifyDeviceCfg(const DEVICE_PARA_S &stCfg)
{
    if (GetDeviceType(stCfg.ID) != DEV_TYPE_HOST)
        return ModifyModbusDeviceCfg(stCfg);

    DEVICE_PARA_S stStored;
    // Asked again because the lock was released after the type lookup and the device may be gone.
    if (!GetDeviceCfg(stCfg.ID, stStored))
        return Msg(334);
    stStored.Name = stCfg.Name;
    stStored.PORTS = QStringList{HOST_PORT_NAME};
    stStored.Addr = 0;
    stStored.AddrUIMode = 0;
    SetDeviceCfg(stStored);
    return QString(RESULT_OK);
}

// Checks everything against the stored record and writes only at the end, so a refused change
// leaves the device as it was. Name, channels, unit and binding are taken over; the other fields
// keep their stored values.
QString ModifyModbusDeviceCfg(const DEVICE_PARA_S &stCfg)
{
    if (stCfg.ID == 0 || stCfg.Name.isEmpty() || stCfg.PORTS.isEmpty())
        return Msg(332);
    if (stCfg.Addr > MAX_UNIT)
        return Msg(333);
    DEVICE_PARA_S stStored;
    if (!GetDeviceCfg(stCfg.ID, stStored))
        return Msg(334);

    bool bChanged = stStored.Name != stCfg.Name;
    if (stStored.PORTS != stCfg.PORTS) {
        bChanged = true;
        if (IsPortUsedByOtherType(stCfg.PORTS, stStored.DeviceType))
            return Msg(330);
        QStringList lstAdded;
        // Only channels that are new to the device are tested. On a channel it keeps, the device
        // would find its own record and block itself: going from COM1 to COM1 and COM2 tests COM2
        // alone.
        for (const QString &strPort : stCfg.PORTS) {
            if (!stStored.PORTS.contains(strPort))
                lstAdded.append(strPort);
        }
        if (IsUnitUsedOnPorts(lstAdded, stCfg.Addr))
            return Msg(331);
    }
    if (stStored.Addr != stCfg.Addr) {
        bChanged = true;
        // Here all channels are tested, because the new unit may be taken on a kept channel too.
        // The stored record still has the old unit, so the device does not match itself.
        if (IsUnitUsedOnPorts(stCfg.PORTS, stCfg.Addr))
            return Msg(335);
    }
    if (stStored.BindMode != stCfg.BindMode) {
        bChanged = true;
        // Only a slave may have a bind mode other than 0.
        if (stCfg.BindMode != 0 && stStored.DeviceType != DEV_TYPE_MB_SLAVE)
            return Msg(336);
    }
    if (stStored.BindDeviceID == stCfg.BindDeviceID && !bChanged)
        return Msg(337);

    // A device still carrying its default name follows its new channels and
    // unit. Where the new combination has no default name (a master moved to
    // two channels), the current name stays instead of becoming empty.
    const QString strRenewed = RenewDefaultDeviceName(stCfg.ID, stCfg.PORTS, stCfg.Addr);
    // A name changed in stCfg wins over the renewed default. The renewal compares with the stored
    // record, so it has to run before SetDeviceCfg.
    if (stCfg.Name == stStored.Name && !strRenewed.isEmpty())
        stStored.Name = strRenewed;
    else
        stStored.Name = stCfg.Name;
    stStored.Addr = stCfg.Addr;
    stStored.BindMode = stCfg.BindMode;
    stStored.BindDeviceID = stCfg.BindDeviceID;
    stStored.PORTS = stCfg.PORTS;
    SetDeviceCfg(stStored);
    return QString(RESULT_OK);
}

// Takes the whole record and then puts back the fields that other functions manage. A field added
// to DEVICE_PARA_S is therefore taken from the caller unless it is restored here as well. Reading
// and writing share one lock period, so a rename cannot slip in between and be lost.
void SetDeviceAdvCfg(const DEVICE_PARA_S &stCfg)
{
    {
        QMutexLocker objLock(&g_mtxDeviceCfg);
        const int nIndex = IndexOfID(g_lstDeviceCfg, stCfg.ID);
        if (nIndex >= 0) {
            DEVICE_PARA_S &stStored = g_lstDeviceCfg[nIndex];
            DEVICE_PARA_S stNew = stCfg;
            stNew.Name = stStored.Name;
            stNew.PORTS = stStored.PORTS;
            stNew.DeviceType = stStored.DeviceType;
            stNew.Addr = stStored.Addr;
            stNew.BindMode = stStored.BindMode;
            stNew.BindDeviceID = stStored.BindDeviceID;
            stNew.GROUPS = stStored.GROUPS;
            // Learning is switched in the data table, not with the parameters.
            stNew.Learn = stStored.Learn;
            stStored = stNew;
            return;
        }
    }
    qDebug().noquote() << "ERROR: Can't Find Device:" << stCfg.ID << stCfg.Name;
}

// Replaces the whole record, so callers start from a copy made by GetDeviceCfg. An unknown ID is
// ignored without a message.
void SetDeviceCfg(const DEVICE_PARA_S &stCfg)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    const int nIndex = IndexOfID(g_lstDeviceCfg, stCfg.ID);
    if (nIndex >= 0)
        g_lstDeviceCfg[nIndex] = stCfg;
}

// Removes the device and what is stored under its ID: data points, commands and history selection.
// The locks are taken one after another, so another thread can briefly find data points whose
// device is already gone.
void DeleteDeviceCfg(quint32 nDeviceID)
{
    {
        QMutexLocker objLock(&g_mtxDeviceCfg);
        const int nIndex = IndexOfID(g_lstDeviceCfg, nDeviceID);
        if (nIndex >= 0)
            g_lstDeviceCfg.removeAt(nIndex);
    }
    {
        QMutexLocker objLock(&g_mtxDataCfg);
        g_hashDataCfg.remove(nDeviceID);
        // Needed here as well, or cached points and address indexes of the deleted device would
        // still pass as current.
        DataCfgsChanged();
    }
    {
        QMutexLocker objLock(&g_mtxSelfCmd);
        g_hashSelfCmd.remove(nDeviceID);
    }
    QMutexLocker objLock(&g_mtxHisData);
    g_mapHisData.remove(nDeviceID);
}

// Regroups the stored list itself, not just the copy, so positions in the result match the store
// until the next change.
void GetDeviceCfgs(QList<DEVICE_PARA_S> &lstCfgs)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    lstCfgs = g_lstDeviceCfg;
}

// On false stCfg is left unchanged.
bool GetDeviceCfg(quint32 nDeviceID, DEVICE_PARA_S &stCfg)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    const int nIndex = IndexOfID(g_lstDeviceCfg, nDeviceID);
    if (nIndex < 0)
        return false;
    stCfg = g_lstDeviceCfg.at(nIndex);
    return true;
}

bool IsDeviceCfgExist(quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    return IndexOfID(g_lstDeviceCfg, nDeviceID) >= 0;
}

QString GetDeviceName(quint32 nDeviceID)
{
    return GetDeviceField(nDeviceID, &DEVICE_PARA_S::Name);
}

// Answers -1 for an unknown device, so callers must test for it before casting to an unsigned
// type.
int GetDeviceType(quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    const int nIndex = IndexOfID(g_lstDeviceCfg, nDeviceID);
    return nIndex >= 0 ? int(g_lstDeviceCfg.at(nIndex).DeviceType) : -1;
}

QStringList GetDevicePortNames(quint32 nDeviceID)
{
    return GetDeviceField(nDeviceID, &DEVICE_PARA_S::PORTS);
}

// Names are not kept unique, so the first device in list order wins; 0 means that none has the
// name.
quint32 GetDeviceIDByName(const QString &strName)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.Name == strName)
            return stCfg.ID;
    }
    return 0;
}

// Matches any channel of the device, not only the first: a slave on COM3 and COM4 is found through
// either.
quint32 GetDeviceIDByPortAddr(const QString &strPortName, quint16 nUnit)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.Addr == nUnit && stCfg.PORTS.contains(strPortName))
            return stCfg.ID;
    }
    return 0;
}

// Takes the type of the first device listing the channel, which is enough because adding and
// changing devices refuse mixed types on a channel. Answers 0 for a channel without devices.
quint32 GetPortDeviceType(const QString &strPortName)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.PORTS.contains(strPortName))
            return stCfg.DeviceType;
    }
    return 0;
}

// With a master on COM1, asking for a slave on COM1 and COM2 gives true; asking for another master
// gives false.
bool IsPortUsedByOtherType(const QStringList &lstPorts, quint32 nDeviceType)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.DeviceType != nDeviceType && ListsAnyPort(stCfg, lstPorts))
            return true;
    }
    return false;
}

// The same unit may exist on different channels; only a shared channel makes it a clash. The
// device being edited is not left out, so callers must avoid matching its own record.
bool IsUnitUsedOnPorts(const QStringList &lstPorts, quint16 nUnit)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg)) {
        if (stCfg.Addr == nUnit && ListsAnyPort(stCfg, lstPorts))
            return true;
    }
    return false;
}

// Lists the ports that no device of another type uses. The device's own channels are included, as
// are free ones. An unknown device gives an empty list.
QStringList GetCompatiblePortNames(quint32 nDeviceID)
{
    QStringList lstNames;
    const int nType = GetDeviceType(nDeviceID);
    if (nType < 0)
        return lstNames;
    // Fetched before the device lock is taken, because GetAllPortInfos takes the port lock.
    const QList<PORT_INFO_PAIR> lstPorts = GetAllPortInfos();
    QMutexLocker objLock(&g_mtxDeviceCfg);
    for (const PORT_INFO_PAIR &objPort : lstPorts) {
        const bool bOtherType = std::any_of(
            g_lstDeviceCfg.cbegin(), g_lstDeviceCfg.cend(), [&](const DEVICE_PARA_S &stCfg) {
                return stCfg.DeviceType != quint32(nType) && stCfg.PORTS.contains(objPort.first);
            });
        if (!bOtherType)
            lstNames.append(objPort.first);
    }
    return lstNames;
}

void GroupDeviceCfgsByPort()
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
}

// Swaps the device with the nearest earlier one that lists the channel, passing over records in
// between that do not. Nothing happens if there is none or the device is unknown.
void MoveDeviceUp(const QString &strPortName, quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    const int i = IndexOfID(g_lstDeviceCfg, nDeviceID);
    for (int j = i - 1; i >= 0 && j >= 0; --j) {
        if (g_lstDeviceCfg.at(j).PORTS.contains(strPortName)) {
            g_lstDeviceCfg.swapItemsAt(i, j);
            return;
        }
    }
}

void MoveDeviceDown(const QString &strPortName, quint32 nDeviceID)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    const int i = IndexOfID(g_lstDeviceCfg, nDeviceID);
    // The test of i matters here: for an unknown device i is -1, j starts at 0, and without the
    // test a swap with position -1 would follow.
    for (int j = i + 1; i >= 0 && j < g_lstDeviceCfg.size(); ++j) {
        if (g_lstDeviceCfg.at(j).PORTS.contains(strPortName)) {
            g_lstDeviceCfg.swapItemsAt(i, j);
            return;
        }
    }
}

// Moving the first record of one block past the neighbouring block's first
// record and regrouping swaps the two blocks, keeping the order inside each.
void MovePortDevicesUp(const QString &strPortName)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    const auto itFirst = std::find_if(g_lstDeviceCfg.cbegin(), g_lstDeviceCfg.cend(),
                                      [&](const DEVICE_PARA_S &stCfg) { return HasFirstPort(stCfg, strPortName); });
    const int i = int(itFirst - g_lstDeviceCfg.cbegin());
    // Position 0 means the block is already at the top.
    if (itFirst == g_lstDeviceCfg.cend() || i == 0)
        return;
    const QStringList &lstPrevPorts = g_lstDeviceCfg.at(i - 1).PORTS;
    const QString strPrev = lstPrevPorts.isEmpty() ? QString() : lstPrevPorts.first();
    // Walks back to the first record of the block above, passing over records without channels.
    // For A, A, B, B and channel B, i is 2 and g becomes 0.
    int g = i - 1;
    for (int k = i - 2; k >= 0; --k) {
        const DEVICE_PARA_S &stCfg = g_lstDeviceCfg.at(k);
        if (stCfg.PORTS.isEmpty())
            continue;
        if (stCfg.PORTS.first() != strPrev)
            break;
        g = k;
    }
    // Gives B, A, A, B in that example; grouping then pulls the second B forward to B, B, A, A.
    g_lstDeviceCfg.move(i, g);
    GroupLocked(g_lstDeviceCfg);
}

// Works from the other side: the first record of the following block is moved before this one. For
// A, A, B, B and channel A, record 2 goes to row 0, and grouping gives B, B, A, A. If no other
// block follows, the list stays as it is.
void MovePortDevicesDown(const QString &strPortName)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    GroupLocked(g_lstDeviceCfg);
    int i = -1;
    for (int k = 0; k < g_lstDeviceCfg.size(); ++k) {
        const DEVICE_PARA_S &stCfg = g_lstDeviceCfg.at(k);
        if (i < 0 && HasFirstPort(stCfg, strPortName)) {
            i = k;
        } else if (i >= 0 && !stCfg.PORTS.isEmpty() && stCfg.PORTS.first() != strPortName) {
            g_lstDeviceCfg.move(k, i);
            GroupLocked(g_lstDeviceCfg);
            return;
        }
    }
}

// False means that nothing was ever stored for the device or that it was deleted; a stored empty
// list gives true.
bool GetDeviceSelfCmds(quint32 nDeviceID, QList<SELF_CMD_PARA_S> &lstCmds)
{
    QMutexLocker objLock(&g_mtxSelfCmd);
    const auto it = g_hashSelfCmd.constFind(nDeviceID);
    if (it == g_hashSelfCmd.constEnd())
        return false;
    lstCmds = *it;
    return true;
}

// Replaces the device's whole command list.
void SetDeviceSelfCmds(quint32 nDeviceID, const QList<SELF_CMD_PARA_S> &lstCmds)
{
    QMutexLocker objLock(&g_mtxSelfCmd);
    g_hashSelfCmd.insert(nDeviceID, lstCmds);
}

namespace {

// Lists serial ports first, then network links. bPresentOnly filters only the serial ports;
// network links are listed either way.
QList<PORT_INFO_PAIR> PortInfos(bool bPresentOnly)
{
    QList<PORT_INFO_PAIR> lstInfos;
    QMutexLocker objLock(&PortCfgMutex());
    for (const COM_PORT_PARA_S &stCom : qAsConst(GetComPortCfgs())) {
        if (!bPresentOnly || stCom.bPresent)
            lstInfos.append({stCom.Name, stCom.Remarks});
    }
    for (const NET_LINK_PARA_S &stNet : qAsConst(GetNetLinkCfgs()))
        lstInfos.append({stNet.Name, stNet.Remarks});
    return lstInfos;
}

} // namespace

QList<PORT_INFO_PAIR> GetAllPortInfos()
{
    return PortInfos(false);
}

QList<PORT_INFO_PAIR> GetPresentPortInfos()
{
    return PortInfos(true);
}

// COM3 with the remark "pump" gives "[COM3] pump"; a blank remark gives just "COM3". Both texts go
// into one arg call, so a "%1" inside a port name is not replaced by the remark.
QString GetPortLabel(const QString &strPortName)
{
    const QString strRemarks = GetPortRemarks(strPortName).trimmed();
    return strRemarks.isEmpty() ? strPortName : QString("[%1] %2").arg(strPortName, strRemarks);
}

// Serial ports are searched first, so their remark wins if a network link has the same name.
QString GetPortRemarks(const QString &strPortName)
{
    QMutexLocker objLock(&PortCfgMutex());
    for (const COM_PORT_PARA_S &stCom : qAsConst(GetComPortCfgs())) {
        if (stCom.Name == strPortName)
            return stCom.Remarks;
    }
    for (const NET_LINK_PARA_S &stNet : qAsConst(GetNetLinkCfgs())) {
        if (stNet.Name == strPortName)
            return stNet.Remarks;
    }
    return QString();
}

// Returns the stored list itself and takes no lock. Code using the reference needs PortCfgMutex
// held, as the readers above do; the same goes for NetLinkCfgStore.
QVector<COM_PORT_PARA_S> &ComPortCfgStore()
{
    return GetComPortCfgs();
}

QVector<NET_LINK_PARA_S> &NetLinkCfgStore()
{
    return GetNetLinkCfgs();
}
