// Profile elements of the communication side: PORT_LIST with the serial and
// network channels, DEVICE_LIST with the devices, their channels, groups,
// user commands and data points.

#include "model/devicetemplate.h"
#include "model/portparastore.h"
#include "model/profileelements.h"
#include "model/profilesecret.h"
#include "model/projectstore.h"
#include "model/storecontainers.h"
#include "model/storeids.h"
#include "model/xmlattrtable.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace store;
using xmlattr::ATTR_ROW_S;
using xmlattr::ReadAttrs;
using xmlattr::WriteAttrs;

namespace {

// Moves the channels and devices of a project between the store's records and pugixml elements, in
// both directions. The row tables pair attribute names with record fields, and one table serves
// both WriteAttrs and ReadAttrs, so the two directions stay in step. Reading a device has two
// stages: StageDevice builds a record without appending it to the store, then CommitStagedDevices
// settles the IDs and appends device, data points and commands. The readers append and do not
// clear, so a caller replacing a project empties the store first. The store lists are shared with
// other threads, and each is touched under its own mutex, one at a time.
const ATTR_ROW_S<COM_PORT_PARA_S> COM_ROWS[] = {
    {"Name", &COM_PORT_PARA_S::Name},
    {"Remarks", &COM_PORT_PARA_S::Remarks},
    {"Baund", &COM_PORT_PARA_S::Baund},
    {"Parity", &COM_PORT_PARA_S::Parity},
    {"StopBit", &COM_PORT_PARA_S::StopBit},
    {"DataBit", &COM_PORT_PARA_S::DataBit},
    {"FlowCtrl", &COM_PORT_PARA_S::FlowCtrl},
    {"DTR", &COM_PORT_PARA_S::DTR},
    {"TransMode", &COM_PORT_PARA_S::TransMode},
    {"CharType", &COM_PORT_PARA_S::CharType},
    {"BreakTime", &COM_PORT_PARA_S::BreakTime},
    {"FrameSilence", &COM_PORT_PARA_S::FrameSilence, 0, COM_MAX_FRAME_SILENCE_MS, false, true},
};

// Only the sealed forms SessionKeyp and TlsKeyPassp have rows. SessionKey and TlsKeyPass have
// none, so their plain text does not reach the file through this table; ReadPortList looks up the
// older SessionKey attribute by itself.
const ATTR_ROW_S<NET_LINK_PARA_S> NET_ROWS[] = {
    {"cip", &NET_LINK_PARA_S::cip},
    {"Name", &NET_LINK_PARA_S::Name},
    {"Remarks", &NET_LINK_PARA_S::Remarks},
    {"DesIP", &NET_LINK_PARA_S::DesIP},
    {"LocalPortID", &NET_LINK_PARA_S::LocalPortID},
    {"LocalIP", &NET_LINK_PARA_S::LocalIP},
    {"SessionKeyp", &NET_LINK_PARA_S::SessionKeyp},
    {"DesPortID", &NET_LINK_PARA_S::DesPortID},
    {"LinkMode", &NET_LINK_PARA_S::LinkMode},
    {"LinkResetTime", &NET_LINK_PARA_S::LinkResetTime},
    {"LinkHoldTime", &NET_LINK_PARA_S::LinkHoldTime},
    {"TransMode", &NET_LINK_PARA_S::TransMode},
    {"CharType", &NET_LINK_PARA_S::CharType},
    {"MaxAsynNum", &NET_LINK_PARA_S::MaxAsynNum},
    {"mintv", &NET_LINK_PARA_S::mintv},
    {"MaxLinkNum", &NET_LINK_PARA_S::MaxLinkNum, 0, NET_SERVER_LINKS_MAX, false, true},
    {"Tls", &NET_LINK_PARA_S::Tls, 0, 1, false, true},
    {"TlsCA", &NET_LINK_PARA_S::TlsCA, 0, 0, false, true},
    {"TlsCert", &NET_LINK_PARA_S::TlsCert, 0, 0, false, true},
    {"TlsKey", &NET_LINK_PARA_S::TlsKey, 0, 0, false, true},
    {"TlsKeyPassp", &NET_LINK_PARA_S::TlsKeyPassp, 0, 0, false, true},
    {"TlsPin", &NET_LINK_PARA_S::TlsPin, 0, 0, false, true},
    {"TlsRoles", &NET_LINK_PARA_S::TlsRoles, 0, 0, false, true},
    {"TlsNoRole", &NET_LINK_PARA_S::TlsNoRole, 0, 1, false, true},
};

// PORTS and GROUPS are missing here because they are child elements, written by WriteNameList. The
// older PortName attribute is read separately in ReadDeviceAttrs and is not written again.
const ATTR_ROW_S<DEVICE_PARA_S> DEVICE_ROWS[] = {
    {"ID", &DEVICE_PARA_S::ID},
    {"Name", &DEVICE_PARA_S::Name},
    {"DeviceType", &DEVICE_PARA_S::DeviceType},
    {"BindMode", &DEVICE_PARA_S::BindMode},
    {"BindDeviceID", &DEVICE_PARA_S::BindDeviceID},
    {"Addr", &DEVICE_PARA_S::Addr, 0, 255},
    {"mr_reg", &DEVICE_PARA_S::mr_reg, 1, 125},
    {"mr_bit", &DEVICE_PARA_S::mr_bit, 1, 2000},
    {"p_invl", &DEVICE_PARA_S::p_invl, 0, 36000},
    {"btime", &DEVICE_PARA_S::btime, 0, 10000},
    {"AddrUIMode", &DEVICE_PARA_S::AddrUIMode},
    {"CRCByteOder", &DEVICE_PARA_S::CRCByteOder},
    {"BlockBitOder", &DEVICE_PARA_S::BlockBitOder},
    {"AddrOffset", &DEVICE_PARA_S::AddrOffset},
    {"PackWay", &DEVICE_PARA_S::PackWay},
    {"BitGap", &DEVICE_PARA_S::BitGap},
    {"RegGap", &DEVICE_PARA_S::RegGap},
    {"OneReg10", &DEVICE_PARA_S::OneReg10},
    {"OneCoil0F", &DEVICE_PARA_S::OneCoil0F},
    {"BCast1", &DEVICE_PARA_S::BCast1},
    {"BCast2", &DEVICE_PARA_S::BCast2},
    {"IsBCDevice", &DEVICE_PARA_S::IsBCDevice},
    {"BathReadMode", &DEVICE_PARA_S::BathReadMode},
    {"cGp", &DEVICE_PARA_S::cGp},
    {"UnmappedZero", &DEVICE_PARA_S::UnmappedZero, 0, 1, false, true},
    {"Learn", &DEVICE_PARA_S::Learn, 0, 1, false, true},
};

const ATTR_ROW_S<SELF_CMD_PARA_S> SELF_CMD_ROWS[] = {
    {"sel", &SELF_CMD_PARA_S::sel},
    {"ID", &SELF_CMD_PARA_S::ID},
    {"cmd", &SELF_CMD_PARA_S::cmd},
    {"Name", &SELF_CMD_PARA_S::Name},
    {"timeout", &SELF_CMD_PARA_S::timeout},
    {"timedelay", &SELF_CMD_PARA_S::timedelay},
};

const ATTR_ROW_S<TMPL_ATTACH_S> ATTACH_ROWS[] = {
    {"Factory", &TMPL_ATTACH_S::Factory},
    {"DeviceName", &TMPL_ATTACH_S::DeviceName},
    {"DeviceModel", &TMPL_ATTACH_S::DeviceModel},
    {"CfgVersion", &TMPL_ATTACH_S::CfgVersion},
};

// nRowIndex has no row: it follows from the position in the list and is set anew on reading.
// BLOCK, Size and BitNum depend on each other, which ReadDataCfg settles after this table was
// applied.
const ATTR_ROW_S<DEVICE_DATA_PARA_S> DATA_ROWS[] = {
    {"ID", &DEVICE_DATA_PARA_S::ID},
    {"Name", &DEVICE_DATA_PARA_S::Name},
    {"BLOCK", &DEVICE_DATA_PARA_S::BLOCK},
    {"PrtcTYPE", &DEVICE_DATA_PARA_S::PrtcTYPE},
    {"PointNum", &DEVICE_DATA_PARA_S::PointNum},
    {"Unit", &DEVICE_DATA_PARA_S::Unit},
    {"ShowType", &DEVICE_DATA_PARA_S::ShowType},
    {"Addr", &DEVICE_DATA_PARA_S::Addr},
    {"Gain", &DEVICE_DATA_PARA_S::Gain},
    {"Offset", &DEVICE_DATA_PARA_S::Offset},
    {"Size", &DEVICE_DATA_PARA_S::Size},
    {"BitOffset", &DEVICE_DATA_PARA_S::BitOffset},
    {"BitNum", &DEVICE_DATA_PARA_S::BitNum},
    {"Range", &DEVICE_DATA_PARA_S::Range},
    {"CmdValue", &DEVICE_DATA_PARA_S::CmdValue},
    {"Color", &DEVICE_DATA_PARA_S::Color},
    {"ByteOder", &DEVICE_DATA_PARA_S::ByteOder},
    {"WordOder", &DEVICE_DATA_PARA_S::WordOder},
    {"IntervalTime", &DEVICE_DATA_PARA_S::IntervalTime, 0, 10000},
    {"IsBRead", &DEVICE_DATA_PARA_S::IsBRead},
    {"Learnt", &DEVICE_DATA_PARA_S::Learnt, 0, 1, false, true},
    {"Access", &DEVICE_DATA_PARA_S::Access, 0, 1, false, true},
};

// These fields belong to the data point record itself, although the file keeps them in a TIMEOUT
// child element. VALUE_ROWS, in contrast, fills the nested VALUE record.
const ATTR_ROW_S<DEVICE_DATA_PARA_S> TIMEOUT_ROWS[] = {
    {"Time", &DEVICE_DATA_PARA_S::Time, 50, 60000},
    {"ResendCount", &DEVICE_DATA_PARA_S::ResendCount},
};

// The names are the file format, unusual spellings included. Renaming one here would make the
// reader miss that attribute in files already saved.
const ATTR_ROW_S<DATA_SIMUL_PARA_S> VALUE_ROWS[] = {
    {"Stategy", &DATA_SIMUL_PARA_S::Stategy},
    {"TimeBngrWay", &DATA_SIMUL_PARA_S::TimeBngrWay},
    {"Coef_a", &DATA_SIMUL_PARA_S::Coef_a},
    {"Coef_b", &DATA_SIMUL_PARA_S::Coef_b},
    {"Coef_c", &DATA_SIMUL_PARA_S::Coef_c},
    {"Coef_d", &DATA_SIMUL_PARA_S::Coef_d},
    {"Coef_e", &DATA_SIMUL_PARA_S::Coef_e},
    {"ResetStep", &DATA_SIMUL_PARA_S::ResetStep},
    {"XInvl", &DATA_SIMUL_PARA_S::XInvl},
    {"MaxRadom", &DATA_SIMUL_PARA_S::MaxRadom},
    {"MinRadom", &DATA_SIMUL_PARA_S::MinRadom},
    {"MaxValue", &DATA_SIMUL_PARA_S::MaxValue},
    {"MinValue", &DATA_SIMUL_PARA_S::MinValue},
    {"datarry", &DATA_SIMUL_PARA_S::datarry},
    {"BindDeviceID", &DATA_SIMUL_PARA_S::BindDeviceID},
    {"BindDataID", &DATA_SIMUL_PARA_S::BindDataID},
};

const ATTR_ROW_S<DATA_ENUM_ITEM_S> ENUM_ROWS[] = {
    {"Value", &DATA_ENUM_ITEM_S::Value},
    {"Name", &DATA_ENUM_ITEM_S::Name},
};

// Defaults of the file, where they differ from an empty record.
COM_PORT_PARA_S DefaultComRecord()
{
    COM_PORT_PARA_S stCfg;
    stCfg.Baund = 0;
    stCfg.BreakTime = 0;
    return stCfg;
}

NET_LINK_PARA_S DefaultNetRecord()
{
    // ReadPortList starts from this record and then applies the attributes, so a NET element
    // written without LocalPortID, for instance, gets 502.
    NET_LINK_PARA_S stCfg;
    stCfg.LocalPortID = 502;
    stCfg.DesPortID = 502;
    stCfg.LinkHoldTime = 6000;
    stCfg.MaxAsynNum = 15;
    stCfg.mintv = 5;
    return stCfg;
}

DEVICE_PARA_S DefaultDeviceRecord()
{
    DEVICE_PARA_S stCfg;
    stCfg.mr_reg = 125;
    stCfg.mr_bit = 2000;
    stCfg.CRCByteOder = 1;
    return stCfg;
}

// Devices may be staged by several threads at once, which this allows: C++ initialises a local
// static once even under concurrent calls, and Qt's shared containers count their references
// atomically. Each caller gets its own copy, whose texts and lists detach when it changes them.
DEVICE_DATA_PARA_S DefaultDataRecord()
{
    // Made once: each copy shares its texts and list instead of making them anew.
    static const DEVICE_DATA_PARA_S s_stDefault = [] {
        DEVICE_DATA_PARA_S stCfg;
        stCfg.IsBRead = 1;
        stCfg.Time = 2000;
        stCfg.VALUE.Coef_a = stCfg.VALUE.Coef_b = stCfg.VALUE.Coef_c = stCfg.VALUE.Coef_d =
            stCfg.VALUE.Coef_e = QStringLiteral("0");
        stCfg.VALUE.XInvl = 1000;
        // The empty text, split like any other.
        stCfg.VALUE.datarry = QStringList{QString()};
        return stCfg;
    }();
    return s_stDefault;
}

// The list element is created even when lstNames is empty, so a device without groups still gets
// an empty GROUPS element. Passing objParent by value is enough, as a pugixml node is only a
// handle into the document.
void WriteNameList(pugi::xml_node objParent, const char *szList, const char *szItem,
                   const QStringList &lstNames)
{
    pugi::xml_node objList = objParent.append_child(szList);
    for (const QString &strName : lstNames)
        xmlattr::SetText(objList.append_child(szItem).append_attribute("Name"), strName);
}

// Group names trimmed, without empty names and repeats.
QStringList ReadGroupNames(const pugi::xml_node &objGroups)
{
    // The first appearance decides the order. Groups named " A ", "B", "A" and "" give the list A,
    // B. The comparison is case-sensitive, so "a" would be kept beside "A".
    QStringList lstGroups;
    for (pugi::xml_node objGroup : objGroups.children("group")) {
        const QString strName = xmlattr::Text(objGroup.attribute("Name")).trimmed();
        if (!strName.isEmpty() && !lstGroups.contains(strName))
            lstGroups.append(strName);
    }
    return lstGroups;
}

// A port child gives its Name (taken as written unless blank); any other
// element stands for a channel of its own name, as older files wrote them.
QStringList ReadDevicePorts(const pugi::xml_node &objPorts)
{
    // Trimming only decides whether a name is blank; the stored name keeps its spaces. A port with
    // the Name "COM3 " stays "COM3 " with the space, while an older element <COM3/> gives "COM3".
    // Repeats are kept, unlike in ReadGroupNames.
    QStringList lstPorts;
    ForEachElement(objPorts, [&](const pugi::xml_node &objPort) {
        if (std::strcmp(objPort.name(), "port") != 0) {
            lstPorts.append(QString::fromUtf8(objPort.name()));
            return;
        }
        const QString strName = xmlattr::Text(objPort.attribute("Name"));
        if (!strName.trimmed().isEmpty())
            lstPorts.append(strName);
    });
    return lstPorts;
}

void WriteDataCfg(pugi::xml_node objDataList, const DEVICE_DATA_PARA_S &stData)
{
    pugi::xml_node objData = objDataList.append_child("DATA");
    WriteAttrs(objData, DATA_ROWS, stData);
    WriteAttrs(objData.append_child("TIMEOUT"), TIMEOUT_ROWS, stData);
    WriteAttrs(objData.append_child("VALUE"), VALUE_ROWS, stData.VALUE);
    pugi::xml_node objEnums = objData.append_child("ENUMS");
    for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS)
        WriteAttrs(objEnums.append_child("enum"), ENUM_ROWS, stItem);
    WriteNameList(objData, "GROUPS", "group", stData.GROUPS);
}

// The most a data point carries: one bit of a bit block, one request's
// registers of a register block. A file's Size, cut to 16 bits like every
// number, takes that bound; 0 (absent or no number) stays as read.
quint16 ClampPointSize(quint16 nBlock, quint16 nSize)
{
    // A block that is neither of the bit blocks nor the input registers falls under the holding
    // register bound, unknown block numbers included. A coil point with Size 16 comes out as 1.
    quint16 nMax = MAX_HOLDING_QUANTITY;
    if (nBlock == DATA_BLOCK_COILS || nBlock == DATA_BLOCK_DISCRETE_INPUTS)
        nMax = 1;
    else if (nBlock == DATA_BLOCK_INPUT_REGS)
        nMax = MAX_INPUT_QUANTITY;
    return std::min(nSize, nMax);
}

// nRow is the number of records already in the device's list.
DEVICE_DATA_PARA_S ReadDataCfg(const pugi::xml_node &objData, int nRow)
{
    // The order matters: defaults first, then the ID derived from the row, then the attributes,
    // which override both. A DATA element without an ID at row 4 therefore gets ID 5.
    DEVICE_DATA_PARA_S stData = DefaultDataRecord();
    stData.nRowIndex = nRow;
    stData.ID = DataIDOf(objData, nRow);
    ReadAttrs(objData, DATA_ROWS, stData);
    // The bound depends on BLOCK, so this has to come after ReadAttrs has filled it.
    stData.Size = ClampPointSize(stData.BLOCK, stData.Size);
    // The missing bit count is derived from the clamped Size, at 16 bits per register: Size 2
    // gives 32, and Size 0 gives 0. A BitNum that is present is kept, even when it is 0.
    if (!objData.attribute("BitNum"))
        stData.BitNum = quint16(stData.Size * 16);
    // An absent VALUE or TIMEOUT reads as one without attributes.
    ReadAttrs(objData.child("VALUE"), VALUE_ROWS, stData.VALUE);
    ReadAttrs(objData.child("TIMEOUT"), TIMEOUT_ROWS, stData);
    for (pugi::xml_node objEnum : objData.child("ENUMS").children("enum")) {
        DATA_ENUM_ITEM_S stItem;
        ReadAttrs(objEnum, ENUM_ROWS, stItem);
        stData.ENUMS.append(stItem);
    }
    stData.GROUPS = ReadGroupNames(objData.child("GROUPS"));
    return stData;
}

// Hands out device IDs that neither the store nor the file being read uses.
class CFreshDeviceIDs
{
public:
    explicit CFreshDeviceIDs(const QVector<STAGED_DEVICE_S> &vecDevices)
    {
        // The starting point is the largest ID among the store and the whole file. It is taken
        // once, so the object has to be built before the first device of the file is committed,
        // and from all of its devices.
        for (const STAGED_DEVICE_S &stDevice : vecDevices) {
            if (stDevice.nFileID != 0)
                m_lstFileIDs.append(stDevice.nFileID);
        }
        QMutexLocker objLock(&g_mtxDeviceCfg);
        for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg))
            m_nLargest = qMax(m_nLargest, stCfg.ID);
        for (quint32 nID : qAsConst(m_lstFileIDs))
            m_nLargest = qMax(m_nLargest, nID);
    }

    quint32 Next()
    {
        // With 7 as the largest ID in the store and 3 and 12 in the file, the calls give 13, then
        // 14. Gaps below the largest ID are not filled as long as there is room above it.
        if (m_nLargest < MAX_DEVICE_DATA_ID)
            return ++m_nLargest;
        // Only a hand-edited file gets here: search the gaps.
        QList<quint32> lstUsed = m_lstFileIDs;
        // The store is read again on each call here, so IDs handed out earlier count as used once
        // their devices have been appended. The caller must therefore append one device before
        // asking for the next ID. CommitStagedDevices takes a result of 0 as a failure.
        QMutexLocker objLock(&g_mtxDeviceCfg);
        for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg))
            lstUsed.append(stCfg.ID);
        return NextStoreID(lstUsed, [](quint32 nID) { return nID; }, MAX_DEVICE_DATA_ID);
    }

private:
    QList<quint32> m_lstFileIDs;
    quint32 m_nLargest = 0;
};

QList<SELF_CMD_PARA_S> ReadSelfCmds(const pugi::xml_node &objSelfList)
{
    QList<SELF_CMD_PARA_S> lstCmds;
    for (pugi::xml_node objCmd : objSelfList.children("SELF_CMD")) {
        SELF_CMD_PARA_S stCmd;
        // The ID and timeout are set before ReadAttrs so that attributes in the file win. A third
        // command without an ID gets 3, and one without a timeout gets 5000.
        stCmd.ID = quint32(lstCmds.size()) + 1;
        stCmd.timeout = 5000;
        ReadAttrs(objCmd, SELF_CMD_ROWS, stCmd);
        lstCmds.append(stCmd);
    }
    return lstCmds;
}

QList<DEVICE_DATA_PARA_S> ReadDataList(const pugi::xml_node &objDataList, int nFirstRow)
{
    QList<DEVICE_DATA_PARA_S> lstRead;
    // nFirstRow shifts the rows for a list that already holds records. With nFirstRow 10, the
    // third DATA element is read at row 12 and, lacking an ID, gets ID 13.
    for (pugi::xml_node objData : objDataList.children("DATA"))
        lstRead.append(ReadDataCfg(objData, nFirstRow + lstRead.size()));
    return lstRead;
}

// Appends read data points to the device's list, with row indexes that
// follow the list as it stands now.
void AppendDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstRead)
{
    // Finding the entry, numbering the rows and adding the records happen under one lock, so no
    // other holder of it sees a half-built list. The lookup creates the entry, so a device without
    // data points still has a list. lstRead may be empty afterwards, so callers must not use it
    // again.
    QMutexLocker objLock(&g_mtxDataCfg);
    QList<DEVICE_DATA_PARA_S> &lstData = g_hashDataCfg[nDeviceID];
    DataCfgsChanged();
    if (lstData.isEmpty()) {
        // The usual case: the read list becomes the device's list, shared
        // rather than copied, so a large profile is not held twice.
        for (int i = 0; i < lstRead.size(); ++i)
            lstRead[i].nRowIndex = i;
        lstData = std::exchange(lstRead, QList<DEVICE_DATA_PARA_S>());
        return;
    }
    // Only the row index is renumbered; IDs stay as they were read. Behind a list of 4 records,
    // the new ones get rows 4, 5 and so on.
    for (DEVICE_DATA_PARA_S &stData : lstRead) {
        stData.nRowIndex = lstData.size();
        lstData.append(stData);
    }
}

} // namespace

void WritePortList(pugi::xml_node objRoot, bool bWithFound)
{
    pugi::xml_node objPortList = objRoot.append_child("PORT_LIST");
    // Copies, so that sealing a key (which may create the key file) happens
    // outside the channel lock, which the port threads take.
    QVector<COM_PORT_PARA_S> vecComs;
    QVector<NET_LINK_PARA_S> vecNets;
    {
        QMutexLocker objLock(&PortCfgMutex());
        vecComs = GetComPortCfgs();
        vecNets = GetNetLinkCfgs();
    }
    for (const COM_PORT_PARA_S &stCom : qAsConst(vecComs)) {
        // bFound has no row in COM_ROWS, so a record written here does not carry the mark into the
        // file.
        if (bWithFound || !stCom.bFound)
            WriteAttrs(objPortList.append_child("COM"), COM_ROWS, stCom);
    }
    // The reference is not const because the sealed texts are renewed in the copy, then written
    // out, then carried back into the store below. A channel without a session key gets an empty
    // SessionKeyp, which ReadPortList reads as "--".
    for (NET_LINK_PARA_S &stNet : vecNets) {
        if (!IsNetTextSet(stNet.SessionKey))
            stNet.SessionKeyp.clear();
        else
            KeepProtectedText(stNet.SessionKey, stNet.SessionKeyp);
        // A password the store could not seal is sealed here, or not written.
        if (!stNet.TlsKeyPass.isEmpty())
            KeepProtectedText(stNet.TlsKeyPass, stNet.TlsKeyPassp);
        WriteAttrs(objPortList.append_child("NET"), NET_ROWS, stNet);
    }

    // Each record keeps the sealed secrets it was written with.
    QMutexLocker objLock(&PortCfgMutex());
    // The lock was released while sealing, so the stored list may have changed since the copy. A
    // sealed text is taken over only when the record at the same index has the same name and its
    // plain secret is unchanged; otherwise an old sealed text would end up beside a new secret.
    // ProjectSecretsSealed in the profile writer checks the stored records afterwards, so without
    // this step a newly sealed key would still look unsealed and the save would be refused.
    QVector<NET_LINK_PARA_S> &vecStored = GetNetLinkCfgs();
    for (int i = 0; i < vecStored.size() && i < vecNets.size(); ++i) {
        if (vecStored.at(i).Name != vecNets.at(i).Name)
            continue;
        if (vecStored.at(i).SessionKey == vecNets.at(i).SessionKey)
            vecStored[i].SessionKeyp = vecNets.at(i).SessionKeyp;
        if (vecStored.at(i).TlsKeyPass == vecNets.at(i).TlsKeyPass)
            vecStored[i].TlsKeyPassp = vecNets.at(i).TlsKeyPassp;
    }
}

void ReadPortList(const pugi::xml_node &objPortList)
{
    for (pugi::xml_node objCom : objPortList.children("COM")) {
        COM_PORT_PARA_S stCom = DefaultComRecord();
        ReadAttrs(objCom, COM_ROWS, stCom);
        // The record is complete before the lock is taken, and the lock is held for one append
        // only, so port threads do not wait for the parsing.
        QMutexLocker objLock(&PortCfgMutex());
        GetComPortCfgs().append(stCom);
    }
    for (pugi::xml_node objNet : objPortList.children("NET")) {
        NET_LINK_PARA_S stNet = DefaultNetRecord();
        ReadAttrs(objNet, NET_ROWS, stNet);
        // An absent attribute and an empty one mean different things: absent points to the older
        // plain SessionKey attribute, empty means that no key is set. A sealed text that cannot be
        // opened ends like the empty case, with SessionKeyp cleared too so that key and sealed
        // form agree.
        if (!objNet.attribute("SessionKeyp")) {
            // An older file with the key in the clear; the next save seals it.
            stNet.SessionKey = xmlattr::Text(objNet.attribute("SessionKey"));
        } else if (stNet.SessionKeyp.isEmpty()) {
            stNet.SessionKey = QStringLiteral("--");
        } else if (!UnprotectText(stNet.SessionKeyp, stNet.SessionKey)) {
            qDebug().noquote() << "Session Key Unreadable:" << stNet.Name;
            stNet.SessionKey = QStringLiteral("--");
            stNet.SessionKeyp.clear();
        }
        // A key password that does not open here (another user, another
        // computer) is as if none were set: the key then fails to open, and says so.
        // It stays sealed in the store, opened only to load the key.
        QString strOpened;
        // The password is opened here only to learn whether that works, and the opened text is not
        // put into the record. WritePortList renews TlsKeyPassp only when TlsKeyPass is set, so a
        // sealed password read here goes into the next save unchanged.
        if (!stNet.TlsKeyPassp.isEmpty() && !UnprotectText(stNet.TlsKeyPassp, strOpened)) {
            qDebug().noquote() << "TLS Key Password Unreadable:" << stNet.Name;
            stNet.TlsKeyPassp.clear();
        }
        CleanseText(strOpened);
        QMutexLocker objLock(&PortCfgMutex());
        GetNetLinkCfgs().append(stNet);
    }
}

void WriteDeviceCfg(pugi::xml_node objParent, const DEVICE_PARA_S &stCfg, const TMPL_ATTACH_S *pAttach)
{
    // Exactly one DEVICE element is added to objParent, which may also be an empty document:
    // StreamProfile writes each device into one of its own and prints its first child.
    pugi::xml_node objDevice = objParent.append_child("DEVICE");
    WriteAttrs(objDevice, DEVICE_ROWS, stCfg);
    WriteNameList(objDevice, "PORTS", "port", stCfg.PORTS);
    WriteNameList(objDevice, "GROUPS", "group", stCfg.GROUPS);

    QList<SELF_CMD_PARA_S> lstCmds;
    // SELF_LIST appears only when the lookup succeeds, whereas DATA_LIST is written for each
    // device, even without data points.
    if (GetDeviceSelfCmds(stCfg.ID, lstCmds)) {
        pugi::xml_node objSelfList = objDevice.append_child("SELF_LIST");
        for (const SELF_CMD_PARA_S &stCmd : qAsConst(lstCmds))
            WriteAttrs(objSelfList.append_child("SELF_CMD"), SELF_CMD_ROWS, stCmd);
    }
    if (pAttach)
        WriteAttrs(objDevice.append_child("ATTACH"), ATTACH_ROWS, *pAttach);

    pugi::xml_node objDataList = objDevice.append_child("DATA_LIST");
    QList<DEVICE_DATA_PARA_S> lstData;
    {
        // A shared copy: the lock is held only while it is taken.
        QMutexLocker objLock(&g_mtxDataCfg);
        // value() does not create an entry for an unknown device, as operator[] would. If another
        // thread changes the stored list during the loop below, Qt detaches that list and the copy
        // walked here stays as it was.
        lstData = g_hashDataCfg.value(stCfg.ID);
    }
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstData))
        WriteDataCfg(objDataList, stData);
}

void ReadDeviceAttrs(const pugi::xml_node &objDevice, DEVICE_PARA_S &stCfg)
{
    // Whatever the caller had in stCfg is replaced. The PORTS and DATA_LIST children are not read
    // here; StageDevice and ReadDeviceDataCfgs take care of them.
    stCfg = DefaultDeviceRecord();
    ReadAttrs(objDevice, DEVICE_ROWS, stCfg);
    // This ID is provisional for a staged device: StageDevice also notes the ID as written, and
    // CommitStagedDevices assigns another one when that is 0. Callers using this function directly
    // keep the ID given here.
    if (stCfg.ID == 0)
        stCfg.ID = NewDeviceID();
    const QString strPortName = xmlattr::Text(objDevice.attribute("PortName")).trimmed();
    if (!strPortName.isEmpty())
        stCfg.PORTS = QStringList{strPortName};
    stCfg.GROUPS = ReadGroupNames(objDevice.child("GROUPS"));
}

void ReadDeviceDataCfgs(quint32 nDeviceID, const pugi::xml_node &objDataList)
{
    int nRow = 0;
    {
        QMutexLocker objLock(&g_mtxDataCfg);
        // The row count is needed before parsing, since missing data IDs are derived from it. The
        // lock is not held while the elements are read; should the list grow in between,
        // AppendDataCfgs corrects the row indexes but not those derived IDs.
        nRow = g_hashDataCfg[nDeviceID].size();
        DataCfgsChanged();
    }
    QList<DEVICE_DATA_PARA_S> lstRead = ReadDataList(objDataList, nRow);
    AppendDataCfgs(nDeviceID, lstRead);
}

STAGED_DEVICE_S StageDevice(const pugi::xml_node &objDevice)
{
    // The profile import calls this from several threads at once, so the result goes into a local
    // record and nothing is appended to the store.
    STAGED_DEVICE_S stStaged;
    DEVICE_PARA_S &stCfg = stStaged.stCfg;
    ReadDeviceAttrs(objDevice, stCfg);
    // The ID is read again from the element because stCfg.ID may already hold a new one. The
    // commit needs to know what the file said.
    stStaged.nFileID = objDevice.attribute("ID").as_uint();
    const pugi::xml_node objPorts = objDevice.child("PORTS");
    // PORTS wins over the older PortName attribute, but only when it gives at least one name; an
    // empty PORTS element leaves the PortName value in place.
    if (objPorts) {
        const QStringList lstPorts = ReadDevicePorts(objPorts);
        if (!lstPorts.isEmpty())
            stCfg.PORTS = lstPorts;
    }
    // This comes last on purpose: a host device gets the host port whatever the file lists for it.
    if (stCfg.DeviceType == DEV_TYPE_HOST)
        stCfg.PORTS = QStringList{QString::fromLatin1(HOST_PORT_NAME)};
    // Rows start at 0, as if the list were new; AppendDataCfgs sets the final indexes at the
    // commit.
    stStaged.lstData = ReadDataList(objDevice.child("DATA_LIST"), 0);
    stStaged.lstCmds = ReadSelfCmds(objDevice.child("SELF_LIST"));
    return stStaged;
}

void CommitStagedDevices(QVector<STAGED_DEVICE_S> &vecDevices)
{
    // A device that needs a fresh ID must not take one that a later device
    // of the file holds, or the selections, alarms and chips naming that
    // device would point at the wrong one.
    CFreshDeviceIDs objFreshIDs(vecDevices);
    // setUsed holds the IDs really taken so far, while objFreshIDs also keeps clear of those that
    // later devices of the file will claim.
    QSet<quint32> setUsed;
    {
        QMutexLocker objLock(&g_mtxDeviceCfg);
        for (const DEVICE_PARA_S &stCfg : qAsConst(g_lstDeviceCfg))
            setUsed.insert(stCfg.ID);
    }

    for (STAGED_DEVICE_S &stStaged : vecDevices) {
        DEVICE_PARA_S &stCfg = stStaged.stCfg;
        const quint32 nFileID = stStaged.nFileID;
        // The first device with a given ID keeps it. For file IDs 0, 5, 5 and an empty store, the
        // first device gets 6, the second keeps 5 and the third gets 7.
        if (nFileID == 0 || setUsed.contains(nFileID)) {
            stCfg.ID = objFreshIDs.Next();
            // Merging two devices' data points under one ID would mix two
            // tables; the later device gets an ID and lists of its own.
            if (nFileID != 0)
                qDebug().noquote() << "Duplicate Device ID:" << nFileID << "Renumbered To:" << stCfg.ID;
        }
        // Reached when no free ID is left. This device is left out with its data points and
        // commands, and the loop goes on with the next one.
        if (stCfg.ID == 0) {
            qDebug() << "Parse Device Attr Cfg Failed";
            continue;
        }
        setUsed.insert(stCfg.ID);
        {
            // Each lock is released before the next is taken, so no lock order is needed. It also
            // means that another thread can see the device for a moment before its data points and
            // commands are there.
            QMutexLocker objLock(&g_mtxDeviceCfg);
            g_lstDeviceCfg.append(stCfg);
        }
        // This may empty the staged list, so vecDevices cannot be committed a second time.
        AppendDataCfgs(stCfg.ID, stStaged.lstData);
        QMutexLocker objLock(&g_mtxSelfCmd);
        g_hashSelfCmd[stCfg.ID].append(stStaged.lstCmds);
    }
}

void ReadDeviceList(const pugi::xml_node &objDeviceList)
{
    // All devices are staged before any is committed, because the choice of fresh IDs needs every
    // ID in the file.
    QVector<STAGED_DEVICE_S> vecDevices;
    for (pugi::xml_node objDevice : objDeviceList.children("DEVICE"))
        vecDevices.append(StageDevice(objDevice));
    CommitStagedDevices(vecDevices);
}

quint32 DataIDOf(const pugi::xml_node &objData, int nRow)
{
    const pugi::xml_attribute objID = objData.attribute("ID");
    // Only an absent attribute falls back to the row number. One that is present but holds no
    // number reads as 0 and stays 0.
    return objID ? quint32(objID.as_uint()) : quint32(nRow) + 1;
}

bool FindRepeatedDataID(const pugi::xml_node &objDataList, quint32 &nDataID)
{
    QSet<quint32> setSeen;
    int nRow = 0;
    for (pugi::xml_node objData : objDataList.children("DATA")) {
        // The row counts each DATA element, with or without an ID, as ReadDataList does. An
        // element without an ID at row 0 gets 1, so a following ID="1" is reported as repeated.
        // nDataID is left alone when there is no repeat.
        const quint32 nID = DataIDOf(objData, nRow++);
        if (setSeen.contains(nID)) {
            nDataID = nID;
            return true;
        }
        setSeen.insert(nID);
    }
    return false;
}
