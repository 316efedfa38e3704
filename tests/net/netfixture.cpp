/*
 * Collects what a port manager reports and sets up network channels for tests to drive it.
 * ResultSink stores delivered results and RawLog stores raw frames and port states from the
 * manager's signals, so tests can query them afterwards. Free functions build channel settings and
 * requests and unpack register values. PortMgrScope ties the manager singleton and the saved
 * channels to one scope, and its destructor removes both.
 */
#include "netfixture.h"

#include "comm/modbuscodec.h"
#include "support/linkrecords.h"

#include <QDebug>
#include <QTest>

int ResultSink::Count(LINK_PROC_ERR_EN enResult) const
{
    return int(std::count_if(lstResults.cbegin(), lstResults.cend(),
                             [enResult](const LINK_RECV_DATA_S &stData) { return stData.enResult == enResult; }));
}

// Returns the first match in arrival order, or nullptr if none. The pointer refers into
// lstResults, so it must not outlive that entry.
const LINK_RECV_DATA_S *ResultSink::FindSN(quint16 nSN) const
{
    for (const LINK_RECV_DATA_S &stData : lstResults) {
        if (stData.nSN == nSN)
            return &stData;
    }
    return nullptr;
}

void ResultSink::slRecvData(const QString &, const LINK_RECV_DATA_S &stData)
{
    // Stored before the callback runs, so fnOnResult can already find this result through Count or
    // FindSN.
    lstResults.append(stData);
    if (fnOnResult)
        fnOnResult(stData);
}

RawLog::RawLog(CPortMgr *pMgr)
{
    // Signals emitted before this point are not recorded, so the log must exist before the traffic
    // it is to capture.
    connect(pMgr, &CPortMgr::siRecvDataRaw, this, &RawLog::slRaw);
    connect(pMgr, &CPortMgr::siPortState, this, &RawLog::slState);
}

int RawLog::Count(int nKind) const
{
    return Kinds().count(nKind);
}

QList<int> RawLog::Kinds() const
{
    QList<int> lstKinds;
    for (const RawFrame &stFrame : lstFrames)
        lstKinds.append(stFrame.nKind);
    return lstKinds;
}

QList<quint16> RawLog::States(const QString &strPortName) const
{
    QList<quint16> lstOut;
    for (const auto &stState : lstStates) {
        if (stState.first == strPortName)
            lstOut.append(stState.second);
    }
    return lstOut;
}

void RawLog::slRaw(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64,
                   const QByteArray &objBytes, const QString &strLinkName)
{
    // States are read from siPortState; those among the frames are the frame log's.
    if (enType == LINK_PORT_STATE)
        return;
    lstFrames.append({strPortName, nAddr, int(enType), objBytes, strLinkName});
}

void RawLog::slState(const QString &strPortName, quint16 nState, qint64)
{
    lstStates.append({strPortName, nState});
}

NET_LINK_PARA_S NetChannel(const QString &strName, quint16 nLinkMode, quint16 nTransMode, quint16 nLocalPort,
                           quint16 nDesPort)
{
    NET_LINK_PARA_S stPara;
    // The lookup must come first: the assignments below override its values, and fields not
    // assigned here keep them.
    GetNetLinkCfg(QStringLiteral("NET-DEFAULTS-ONLY"), stPara);
    stPara.Name = strName;
    stPara.cip = "--";
    stPara.LinkMode = nLinkMode;
    stPara.TransMode = nTransMode;
    stPara.LocalPortID = nLocalPort;
    stPara.DesPortID = nDesPort;
    stPara.mintv = 0;
    return stPara;
}

LINK_SEND_DATA_S ReadRequest(quint16 nSN, quint8 nFuncCode, quint16 nStart, quint16 nCount, quint32 nTimeout,
                             quint16 nUnit)
{
    return UnitRequest(nSN, nFuncCode, BuildReadRequestData(nStart, nCount), nTimeout, nUnit);
}

LINK_SEND_DATA_S WriteRegisterRequest(quint16 nSN, quint16 nAddr, quint16 nValue, quint32 nTimeout)
{
    // Address and value are laid out like a read's start and quantity.
    return ReadRequest(nSN, 6, nAddr, nValue, nTimeout);
}

QList<quint16> RegisterValues(const QByteArray &objData)
{
    QList<quint16> lstValues;
    // Byte 0 is skipped and an incomplete last pair is dropped: 5 bytes give values at offsets 1
    // and 3, 4 bytes only the one at 1. Empty data gives an empty list.
    for (int i = 1; i + 1 < objData.size(); i += 2)
        lstValues.append(Field16(objData, i));
    return lstValues;
}

PortMgrScope::PortMgrScope() : pMgr(CPortMgr::GetInstance())
{
}

PortMgrScope::~PortMgrScope()
{
    // The manager goes first, so the channel settings are not deleted while it still exists.
    CPortMgr::DeleteInstance();
    for (const QString &strName : qAsConst(lstChannels))
        DeleteNetLinkCfg(strName);
}

void PortMgrScope::AddChannel(const NET_LINK_PARA_S &stPara)
{
    SetNetLinkCfg(stPara);
    // Adding a name again saves its new settings but lists it once, so the destructor deletes it
    // once.
    if (!lstChannels.contains(stPara.Name))
        lstChannels.append(stPara.Name);
}

bool PortMgrScope::ConnectMaster(const NET_LINK_PARA_S &stPara, QObject *pSink)
{
    AddChannel(stPara);
    if (!pMgr->RegDevice(stPara.Name, PORT_WORK_MASTER, pSink)) {
        qWarning().noquote() << "ConnectMaster: registration refused on" << stPara.Name;
        return false;
    }
    // qWaitFor keeps processing events while it polls, so slots may run before this returns. After
    // 5000 ms without a connection the channel stays listed for the destructor.
    if (QTest::qWaitFor([&] { return pMgr->GetPortState(stPara.Name) == PORT_STATE_CONNECTED; }, 5000))
        return true;
    qWarning().noquote() << "ConnectMaster:" << stPara.Name << "still in state" << pMgr->GetPortState(stPara.Name);
    return false;
}
