#include "comm/portnet.h"

#include "app/hotpath.h"
#include "app/msgtable.h"
#include "comm/channellog.h"
#include "comm/tcplink.h"
#include "comm/tlscontext.h"
#include "comm/tlssession.h"
#include "model/tlsroles.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr int MSG_TLS_SETUP_FAILED = 1881;

} // namespace

CPortNet::CPortNet(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortModbus(strPortName, nWorkMode, parent)
{
}

KV_HOT_PATH
quint16 CPortNet::GetTransMode()
{
    return stNetPara.TransMode;
}

quint16 CPortNet::GetCharType()
{
    return stNetPara.CharType;
}

void CPortNet::LoadNetPara()
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strPortName, stPara);
    QMutexLocker objLock(&objStateMutex);
    stNetPara = stPara;
}

void CPortNet::DropRecvBuffer()
{
    bRecvSinceTick = false;
    DiscardRecvBuffer();
}

void CPortNet::DisposeSocket(QAbstractSocket *pOld)
{
    disconnect(pOld, nullptr, this, nullptr);
    switch (pOld->state()) {
    case QAbstractSocket::ConnectedState:
        pOld->close();
        break;
    case QAbstractSocket::UnconnectedState:
        break;
    default:
        pOld->abort();
        break;
    }
    pOld->deleteLater();
    DropRecvBuffer();
}

void CPortNet::DisposeLink(CTcpLink *pOld, bool bAbort)
{
    disconnect(pOld, nullptr, this, nullptr);
    pOld->SetReader(nullptr);
    if (bAbort)
        pOld->Abort();
    else
        pOld->Close();
    DropRecvBuffer();
    stPeer.bReadPaused = false;
    stPeer.bPassCut = false;
}

std::shared_ptr<CTlsContext> CPortNet::TlsContext(bool &bFailed)
{
    bFailed = false;
    if (!IsTlsChannel(stNetPara))
        return nullptr;
    // Made once for the port: a changed setting makes a new port.
    if (!pTlsContext && !bTlsSetupFailed) {
        TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
        QString strFile;
        pTlsContext = CTlsContext::Create(CTlsContext::SetupOf(stNetPara), enError, strFile);
        if (!pTlsContext) {
            bTlsSetupFailed = true;
            qDebug().noquote() << "TLS Setup Error:" << strPortName << CTlsContext::SetupErrorLogText(enError, strFile);
            EmitRecvDataRaw(0, LINK_INFO_TEXT, NowMSecs(),
                            (GetMsgText(MSG_TLS_SETUP_FAILED) + CTlsContext::SetupErrorText(enError, strFile)).toUtf8());
        }
    }
    bFailed = bTlsSetupFailed;
    return pTlsContext;
}

bool CPortNet::OnTlsSecured(const CTlsSession &objSession, quint32 nLinkID)
{
    EmitRecvDataRaw(0, LINK_INFO_TEXT, NowMSecs(), objSession.SecuredText().toUtf8(), nLinkID);
    return TlsAccessOf(ParseTlsRoles(stNetPara.TlsRoles), objSession.HasPeerRole(), objSession.PeerRole(),
                       stNetPara.TlsNoRole)
           == TLS_ACCESS_READ_WRITE;
}

void CPortNet::OnTlsFailed(const CTlsSession &objSession, quint32 nLinkID, const QString &strPeer, bool bRefused)
{
    const QString strFailed = objSession.FailedText();
    EmitRecvDataRaw(0, LINK_INFO_TEXT, NowMSecs(), strFailed.toUtf8(), nLinkID);
    LogTlsFailure(strPortName, strPeer, objSession.FailureLogText(), bRefused);
    if (stNetPara.LinkMode == 0)
        SetLinkFailure(strFailed);
}

bool CPortNet::TakeSendData(LINK_SEND_DATA_S &stData)
{
    if (!CPortModbus::TakeSendData(stData))
        return false;
    if (nWorkMode == PORT_WORK_MASTER) {
        const quint64 nSum = quint64(stData.nIntervalTime) + stNetPara.mintv;
        stData.nIntervalTime = quint32(std::min<quint64>(nSum, std::numeric_limits<quint32>::max()));
    }
    return true;
}

int CPortNet::AsyncWindow() const
{
    // A window of 0 would never send anything.
    return std::max<int>(1, stNetPara.MaxAsynNum);
}

void CPortNet::ProcSend()
{
    if (GetTransMode() == TRANS_MODE_MBAP_ASYNC)
        ProcAsyncSend();
    else
        CPortModbus::ProcSend();
}

void CPortNet::ParseRecvData()
{
    if (GetTransMode() == TRANS_MODE_MBAP_ASYNC)
        ParseAsyncReplies();
    else
        CPortModbus::ParseRecvData();
}

void CPortNet::CheckTimerState()
{
    if (GetTransMode() == TRANS_MODE_MBAP_ASYNC)
        CheckAsyncTimeouts();
    else
        CPortModbus::CheckTimerState();
}

void CPortNet::ProcAsyncSend()
{
    if (DropUnlessConnected())
        return;
    // A running timer is the minimum gap after a full window.
    if (!pWorkTimer || pWorkTimer->isActive() || nTimerMode != TIMER_IDLE)
        return;

    // Every request the window takes goes out in one write.
    QList<LINK_SEND_DATA_S> lstBatch;
    QList<QByteArray> lstFrames;
    QByteArray objBytes;
    int nAwaited = 0;
    bool bQueueDry = false;
    while (objSendContextBuffer.size() + nAwaited < AsyncWindow()) {
        LINK_SEND_DATA_S stData;
        if (!TakeSendData(stData)) {
            bQueueDry = true;
            break;
        }
        QByteArray objFrame;
        BuildFrame(stData, objFrame);
        objBytes += objFrame;
        lstBatch.append(stData);
        lstFrames.append(objFrame);
        nAwaited += stData.bNeedResp != 0 ? 1 : 0;
    }
    const bool bWritten = lstBatch.isEmpty() || WriteBatch(lstBatch, lstFrames, objBytes);
    // A full window takes its next request by itself, when a reply or a
    // time-out frees a slot or the minimum gap has passed: requests the
    // devices queue meanwhile need not wake the port thread each.
    SetNextSendDue(bWritten && !bQueueDry);
    // Nothing is armed when the queue ran dry before the window was full.
    if (!bWritten || bQueueDry)
        return;

    if (stNetPara.mintv != 0) {
        nTimerMode = TIMER_WAIT_INTERVAL;
        StartWorkTimer(stNetPara.mintv);
    }
}

bool CPortNet::WriteBatch(const QList<LINK_SEND_DATA_S> &lstBatch, const QList<QByteArray> &lstFrames,
                          const QByteArray &objBytes)
{
    if (!WriteBytes(objBytes)) {
        // Reported for the first request, as a write of it alone would be;
        // the others go back to the head of the queue untouched.
        EmitResult(ResultOf(lstBatch.first(), LINK_SEND_FAILED));
        EmitRecvDataRaw(lstBatch.first().nAddr, LINK_SEND_FAILED, NowMSecs(), lstFrames.first());
        PutBackAtHead(lstBatch.mid(1));
        return false;
    }
    for (int i = 0; i < lstBatch.size(); ++i) {
        const LINK_SEND_DATA_S &stData = lstBatch.at(i);
        EmitRecvDataRaw(stData.nAddr, LINK_SEND_OK, NowMSecs(), lstFrames.at(i));
        if (stData.bNeedResp == 0)
            EmitResult(ResultOf(stData, LINK_RECV_OK));
        else
            AddSendContext(stData, lstFrames.at(i));
    }
    return true;
}

void CPortNet::ParseAsyncReplies()
{
    bRecvSinceTick = true;
    bool bFreed = false;
    while (!objRecvBuffer.isEmpty()) {
        LINK_RECV_DATA_S stFrame;
        QByteArray objFrame;
        ParseSlaveRequest(objRecvBuffer, stFrame, objFrame);
        if (objFrame.isEmpty())
            break;

        LINK_PROC_ERR_EN enKind = stFrame.enResult;
        if (enKind == LINK_RECV_OK) {
            const auto it = std::find_if(objSendContextBuffer.begin(), objSendContextBuffer.end(),
                                         [&](const SEND_CONTEXT_S &stSent) { return stSent.nSN == stFrame.nSN; });
            if (it == objSendContextBuffer.end()) {
                enKind = LINK_RECV_SN_ERR;
            } else {
                const SEND_CONTEXT_S stPending = *it;
                objSendContextBuffer.erase(it);
                bFreed = true;

                LINK_RECV_DATA_S stResult;
                stResult.nSN = stPending.nSN;
                stResult.nAddr = quint8(stPending.nAddr);
                stResult.nFuncCode = stFrame.nFuncCode;
                stResult.nRespTime = int(stPending.objSendTime.elapsed());
                stResult.nTime = NowMSecs();
                stResult.enResult =
                    ReplyResult(stPending, quint8(stFrame.nAddr), stFrame.nFuncCode, stFrame.objData, stResult.objData);
                enKind = stResult.enResult;
                HoldResult(stResult);
            }
        }
        EmitRecvDataRaw(stFrame.nAddr, enKind, NowMSecs(), objFrame);
    }

    // A freed slot is refilled at once, so a window without a minimum gap
    // does not stall until the next batch is queued.
    if (bFreed)
        ProcAsyncSend();
    SettleHeldResults();
}

void CPortNet::CheckAsyncTimeouts()
{
    QList<SEND_CONTEXT_S> objExpired = TakeExpiredContexts(&LINK_SEND_DATA_S::nTimeout);
    for (SEND_CONTEXT_S &stContext : objExpired) {
        EmitRecvDataRaw(stContext.nAddr, LINK_RECV_TIMEOUT, NowMSecs(), stContext.objFrame);
        if (stContext.nResendCount > 0) {
            --stContext.nResendCount;
            stContext.objSendTime.start();
            // A failed write has been reported as such and ends the request.
            if (WriteFrame(stContext, stContext.objFrame))
                objSendContextBuffer.append(stContext);
            continue;
        }
        EmitResult(ResultOf(stContext, LINK_RECV_TIMEOUT));
    }

    // Only a partial frame that got nothing new for a whole tick is dropped:
    // a reply split across segments is still arriving.
    if (!bRecvSinceTick)
        DiscardRecvBuffer();
    bRecvSinceTick = false;

    // Slots freed by time-outs, or a write that failed, must not leave the queue waiting.
    if (!IsSendQueueEmpty())
        ProcAsyncSend();
}
