/*
 * Stores serial and network channel records in two vectors, searched by name. The by-name getters
 * copy a record out under the mutex, so the caller can go on using it after the lock is gone. A
 * scan adds serial records and refreshes their presence, while the setters take edited records: a
 * serial one must already exist, a network one is added when new, after a check for UDP conflicts
 * and the sealing of its key password. The remaining functions interpret stored values, such as
 * turning numeric codes into QSerialPort settings.
 */
#include "model/portparastore.h"

#include "app/platform/serialdevices.h"
#include "model/profilesecret.h"

#include <QDebug>
#include <QNetworkInterface>

#include <algorithm>

namespace {

// Not recursive: a thread that holds it and calls a function here that locks it again would block
// on itself.
QMutex g_objPortCfgMutex;
QVector<COM_PORT_PARA_S> g_objComPortCfgs;
QVector<NET_LINK_PARA_S> g_objNetLinkCfgs;

// Returns the first exact, case-sensitive match or -1. The caller holds the mutex, and the index
// is good only until the lock is released or the list changes.
template <typename T>
int FindByName(const QVector<T> &objList, const QString &strName)
{
    for (int i = 0; i < objList.size(); ++i) {
        if (objList.at(i).Name == strName)
            return i;
    }
    return -1;
}

// Two channels that would bind the same local UDP socket cannot both exist;
// any number of TCP clients and servers may (servers share a listener).
bool IsNetLinkConflict(const NET_LINK_PARA_S &stNew, const NET_LINK_PARA_S &stOld)
{
    // A record of the same name is the one about to be replaced, so it cannot conflict with
    // itself.
    if (stOld.Name == stNew.Name || stOld.LinkMode != stNew.LinkMode)
        return false;
    switch (stNew.LinkMode) {
    case 0:
    case 1:
        return false;
    case 2:
        // Two UDP channels on port 502 with the same LocalIP text conflict; ports 502 and 503 do
        // not.
        return stOld.LocalPortID == stNew.LocalPortID && stOld.LocalIP == stNew.LocalIP;
    default:
        // For a mode above 2, one channel of that mode is the limit, whatever its ports.
        return true;
    }
}

// Unknown codes fall back to the first row, the serial library's default.
template <typename T, size_t N>
T MapSerialCode(const T (&objTable)[N], quint16 nCode, const char *szInvalid)
{
    // N is the table's length, deduced from the array. With three parity rows, code 2 gives the
    // last row, while code 3 is logged and gives the first.
    if (nCode < N)
        return objTable[nCode];
    qDebug().noquote() << szInvalid << nCode;
    return objTable[0];
}

} // namespace

QMutex &PortCfgMutex()
{
    return g_objPortCfgMutex;
}

void ScanSerialPorts()
{
    // The system is asked before the lock is taken, so lookups from other threads do not wait for
    // it.
    const QStringList objListed = ListedSerialPortNames();
    QMutexLocker objLock(&g_objPortCfgMutex);
    // Cleared for all records first, so a port that has gone away ends the scan as absent while
    // its settings stay.
    for (COM_PORT_PARA_S &stPara : g_objComPortCfgs)
        stPara.bPresent = 0;
    for (const QString &strName : objListed) {
        const int nIndex = FindByName(g_objComPortCfgs, strName);
        // A known port keeps its settings; the scan touches nothing but its presence.
        if (nIndex >= 0) {
            g_objComPortCfgs[nIndex].bPresent = 1;
            continue;
        }
        COM_PORT_PARA_S stNew;
        stNew.bPresent = 1;
        // Stays set until SetComPortCfg, a changed remark or KeepFoundComPorts clears it.
        stNew.bFound = 1;
        stNew.Name = strName;
        g_objComPortCfgs.append(stNew);
    }
    // Channels named by a device path are never listed; they are present while the path is.
    for (COM_PORT_PARA_S &stPara : g_objComPortCfgs) {
        if (!stPara.bPresent && IsExistingDevicePath(stPara.Name))
            stPara.bPresent = 1;
    }
}

bool GetComPortCfg(const QString &strName, COM_PORT_PARA_S &stPara)
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    const int nIndex = FindByName(g_objComPortCfgs, strName);
    if (nIndex < 0)
        return false;
    stPara = g_objComPortCfgs.at(nIndex);
    return true;
}

bool SetComPortCfg(const COM_PORT_PARA_S &stPara)
{
    {
        QMutexLocker objLock(&g_objPortCfgMutex);
        const int nIndex = FindByName(g_objComPortCfgs, stPara.Name);
        if (nIndex >= 0) {
            COM_PORT_PARA_S &stStored = g_objComPortCfgs[nIndex];
            // Remarks are changed through SetComPortRemarks alone; the text in stPara is ignored,
            // so settings edited from an older copy do not undo a newer remark.
            const QString strRemarks = stStored.Remarks;
            stStored = stPara;
            stStored.Remarks = strRemarks;
            stStored.bFound = 0;
            return true;
        }
    }
    qDebug().noquote() << "Invalid COM Port:" << stPara.Name;
    return false;
}

void SetComPortRemarks(const QString &strName, const QString &strRemarks)
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    const int nIndex = FindByName(g_objComPortCfgs, strName);
    // Setting the same text again changes nothing, so a record added by a scan keeps its bFound
    // mark.
    if (nIndex >= 0 && g_objComPortCfgs.at(nIndex).Remarks != strRemarks) {
        g_objComPortCfgs[nIndex].Remarks = strRemarks;
        g_objComPortCfgs[nIndex].bFound = 0;
    }
}

void KeepFoundComPorts()
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    for (COM_PORT_PARA_S &stPara : g_objComPortCfgs)
        stPara.bFound = 0;
}

void DeleteComPortCfgs(const QStringList &objNames)
{
    QStringList objRemoved;
    {
        QMutexLocker objLock(&g_objPortCfgMutex);
        for (const QString &strName : objNames) {
            // Looked up afresh for each name, since a removal shifts the later indexes. A name
            // given twice is skipped the second time.
            const int nIndex = FindByName(g_objComPortCfgs, strName);
            if (nIndex < 0)
                continue;
            g_objComPortCfgs.remove(nIndex);
            objRemoved.append(strName);
        }
    }
    // Logged after the leaf lock is released: the log has a mutex of its own.
    for (const QString &strName : qAsConst(objRemoved))
        qDebug().noquote() << "Remove COM Cfg:" << strName;
}

QVector<COM_PORT_PARA_S> &GetComPortCfgs()
{
    return g_objComPortCfgs;
}

// Returns true whether the record was found or made up, so the result does not tell if the channel
// exists.
bool GetNetLinkCfg(const QString &strName, NET_LINK_PARA_S &stPara)
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    const int nIndex = FindByName(g_objNetLinkCfgs, strName);
    if (nIndex >= 0) {
        stPara = g_objNetLinkCfgs.at(nIndex);
        return true;
    }
    // A port whose channel was deleted still opens, with these defaults.
    stPara.Name = strName;
    // Describes a Modbus TCP client to port 502 on this machine. The record is not added to the
    // list, and fields not set here keep what the caller's struct held, so pass a fresh one.
    stPara.LocalIP = "--";
    stPara.DesIP = "127.0.0.1";
    stPara.SessionKey = "--";
    stPara.LinkMode = 0;
    stPara.TransMode = 2;
    stPara.CharType = 0;
    stPara.LocalPortID = 502;
    stPara.DesPortID = 502;
    stPara.MaxAsynNum = 15;
    stPara.LinkResetTime = 0;
    stPara.LinkHoldTime = 6000;
    stPara.mintv = 5;
    return true;
}

bool SetNetLinkCfg(const NET_LINK_PARA_S &stNewPara)
{
    // The key password is kept sealed; its clear text only while a key is
    // loaded (OpenTlsKeyPassword). Where it cannot be sealed (no protection
    // key), it stays as it came.
    NET_LINK_PARA_S stPara = stNewPara;
    // An empty TlsKeyPass leaves TlsKeyPassp as the caller sent it. Sealing comes before the lock,
    // which keeps the leaf lock clear of calls into other modules.
    if (!stPara.TlsKeyPass.isEmpty()) {
        KeepProtectedText(stPara.TlsKeyPass, stPara.TlsKeyPassp);
        if (!stPara.TlsKeyPassp.isEmpty())
            stPara.TlsKeyPass.clear();
    }
    QMutexLocker objLock(&g_objPortCfgMutex);
    // The whole list is checked before anything is stored, so a refused channel leaves the store
    // unchanged.
    for (const NET_LINK_PARA_S &stOld : qAsConst(g_objNetLinkCfgs)) {
        if (IsNetLinkConflict(stPara, stOld))
            return false;
    }
    const int nIndex = FindByName(g_objNetLinkCfgs, stPara.Name);
    if (nIndex < 0) {
        g_objNetLinkCfgs.append(stPara);
        return true;
    }
    NET_LINK_PARA_S &stStored = g_objNetLinkCfgs[nIndex];
    // As with serial channels, the stored remark outlives a change of settings; a new channel
    // keeps the remark it came with.
    const QString strRemarks = stStored.Remarks;
    stStored = stPara;
    stStored.Remarks = strRemarks;
    return true;
}

bool DeleteNetLinkCfg(const QString &strName)
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    const int nIndex = FindByName(g_objNetLinkCfgs, strName);
    if (nIndex < 0)
        return false;
    g_objNetLinkCfgs.remove(nIndex);
    return true;
}

void SetNetLinkRemarks(const QString &strName, const QString &strRemarks)
{
    QMutexLocker objLock(&g_objPortCfgMutex);
    const int nIndex = FindByName(g_objNetLinkCfgs, strName);
    if (nIndex >= 0)
        g_objNetLinkCfgs[nIndex].Remarks = strRemarks;
}

QVector<NET_LINK_PARA_S> &GetNetLinkCfgs()
{
    return g_objNetLinkCfgs;
}

QString GetNetLinkModeTag(const QString &strName)
{
    static const char *const s_szTags[] = {"TC", "TS", "UU"};
    QMutexLocker objLock(&g_objPortCfgMutex);
    for (const NET_LINK_PARA_S &stPara : qAsConst(g_objNetLinkCfgs)) {
        // The LinkMode test also guards the array index: modes 0 to 2 pick a tag, and a higher
        // mode gives the empty text, just as an unknown name does.
        if (stPara.Name == strName && stPara.LinkMode <= 2)
            return QString::fromLatin1(s_szTags[stPara.LinkMode]);
    }
    return QString();
}

quint16 NetServerLinkLimit(quint16 nMaxLinkNum, bool bSharedPort)
{
    // An explicit limit is capped but otherwise kept, also on a shared port: 40 stays 40 and 300
    // becomes 256.
    if (nMaxLinkNum != 0)
        return std::min(nMaxLinkNum, NET_SERVER_LINKS_MAX);
    return bSharedPort ? 1 : NET_SERVER_LINKS_ALONE;
}

bool IsNetPortName(const QString &strName)
{
    // Matches anywhere in the name but is case-sensitive: "MYNET1" counts, "net1" does not.
    return strName.contains(QLatin1String("NET"), Qt::CaseSensitive);
}

bool IsNetTextSet(const QString &strText)
{
    return !strText.isEmpty() && strText != QLatin1String("--");
}

QStringList GetLocalIPv4Addrs()
{
    QStringList objAddrs;
    const auto objInterfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &objInterface : objInterfaces) {
        if (!objInterface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const auto objEntries = objInterface.addressEntries();
        for (const QNetworkAddressEntry &objEntry : objEntries) {
            if (objEntry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                objAddrs.append(objEntry.ip().toString());
        }
    }
    return objAddrs;
}

QSerialPort::Parity ToSerialParity(quint16 nCode)
{
    // The code is the row index, so the row order must follow the codes kept in profiles; the same
    // holds for the three tables below.
    static const QSerialPort::Parity s_objTable[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                     QSerialPort::EvenParity};
    return MapSerialCode(s_objTable, nCode, "Invalid COM Port Parity:");
}

QSerialPort::StopBits ToSerialStopBits(quint16 nCode)
{
    static const QSerialPort::StopBits s_objTable[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                       QSerialPort::TwoStop};
    return MapSerialCode(s_objTable, nCode, "Invalid COM Port StopBit:");
}

QSerialPort::DataBits ToSerialDataBits(quint16 nCode)
{
    static const QSerialPort::DataBits s_objTable[] = {QSerialPort::Data8, QSerialPort::Data7};
    return MapSerialCode(s_objTable, nCode, "Invalid COM Port DataBit:");
}

QSerialPort::FlowControl ToSerialFlowControl(quint16 nCode)
{
    static const QSerialPort::FlowControl s_objTable[] = {QSerialPort::NoFlowControl, QSerialPort::HardwareControl,
                                                          QSerialPort::SoftwareControl};
    return MapSerialCode(s_objTable, nCode, "Invalid COM Port FlowCtrl:");
}

QString OpenTlsKeyPassword(const NET_LINK_PARA_S &stPara)
{
    // Clear text is found here when sealing gave no result or when the record has not been through
    // SetNetLinkCfg; it then takes precedence over the sealed form.
    if (!stPara.TlsKeyPass.isEmpty())
        return stPara.TlsKeyPass;
    QString strPassword;
    if (!stPara.TlsKeyPassp.isEmpty())
        UnprotectText(stPara.TlsKeyPassp, strPassword);
    return strPassword;
}

bool IsTlsChannel(const NET_LINK_PARA_S &stPara)
{
    // With Tls set to 1, a TCP client in TransMode 2 qualifies; a UDP channel or RTU framing over
    // TCP does not.
    return stPara.Tls != 0 && stPara.LinkMode <= 1 && (stPara.TransMode == 2 || stPara.TransMode == 3);
}
