#pragma once

// Shared pieces of the network channel tests: a device stand-in that
// collects a channel's results, the frame log heard through the port
// manager, channel records and requests.

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "model/portparastore.h"
#include "support/peerprocess.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

// Stands in for a device: the port manager connects a channel's results to
// its slRecvData.
class ResultSink : public QObject
{
    Q_OBJECT

public:
    QList<LINK_RECV_DATA_S> lstResults;
    std::function<void(const LINK_RECV_DATA_S &)> fnOnResult;

    int Count(LINK_PROC_ERR_EN enResult) const;
    const LINK_RECV_DATA_S *FindSN(quint16 nSN) const;

public slots:
    void slRecvData(const QString &strPortName, const LINK_RECV_DATA_S &stData);
};

struct RawFrame
{
    QString strPortName;
    quint16 nAddr = 0;
    int nKind = 0;
    QByteArray objBytes;
    QString strLinkName;
};

// Every frame event of every port, as the frame log hears it.
class RawLog : public QObject
{
    Q_OBJECT

public:
    explicit RawLog(CPortMgr *pMgr);

    QList<RawFrame> lstFrames;
    QList<QPair<QString, quint16>> lstStates;

    int Count(int nKind) const;
    QList<int> Kinds() const;
    // States reported for one channel, in order.
    QList<quint16> States(const QString &strPortName) const;

public slots:
    void slRaw(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
               const QByteArray &objBytes, const QString &strLinkName);
    void slState(const QString &strPortName, quint16 nState, qint64 nTime);
};

// A network channel record with the store's defaults and the given essentials.
NET_LINK_PARA_S NetChannel(const QString &strName, quint16 nLinkMode, quint16 nTransMode, quint16 nLocalPort,
                           quint16 nDesPort);

LINK_SEND_DATA_S ReadRequest(quint16 nSN, quint8 nFuncCode, quint16 nStart, quint16 nCount,
                             quint32 nTimeout = 1000, quint16 nUnit = 1);
LINK_SEND_DATA_S WriteRegisterRequest(quint16 nSN, quint16 nAddr, quint16 nValue, quint32 nTimeout = 1000);

using peers::IsListening;

// Big-endian 16-bit values of a register reply's data (byte count first).
QList<quint16> RegisterValues(const QByteArray &objData);

// The port manager for one test, with the channels it used removed from the
// settings store afterwards.
class PortMgrScope
{
public:
    PortMgrScope();
    ~PortMgrScope();
    CPortMgr *Mgr() const { return pMgr; }
    void AddChannel(const NET_LINK_PARA_S &stPara);
    // Adds the channel, registers the sink on it as a master device and
    // waits up to 5 s for the channel to connect; false, with a warning that
    // says which step failed, otherwise.
    bool ConnectMaster(const NET_LINK_PARA_S &stPara, QObject *pSink);

private:
    CPortMgr *pMgr;
    QStringList lstChannels;
};
