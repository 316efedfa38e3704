#pragma once

// The common base of the network ports: the channel's network settings, a
// minimum gap between master requests, and asynchronous Modbus TCP, where a
// master keeps up to MaxAsynNum requests in flight on one link and matches
// the replies by transaction id. In the other framing modes a network port
// runs the Modbus port's one-request-at-a-time exchange.

#include "comm/portmodbus.h"
#include "model/portparastore.h"

#include <memory>

class CTcpLink;
class CTlsContext;
class CTlsSession;
class QAbstractSocket;

class CPortNet : public CPortModbus
{
    Q_OBJECT

public:
    CPortNet(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);

    quint16 GetTransMode() override;
    quint16 GetCharType() override;
    bool TakeSendData(LINK_SEND_DATA_S &stData) override;
    void ProcSend() override;
    void ParseRecvData() override;
    void CheckTimerState() override;

protected:
    // Copies the channel's record from the settings store. Other threads read
    // the address filters, so the copy is made under objStateMutex.
    void LoadNetPara();
    // Bytes of a link that has gone do not belong to the next one.
    void DropRecvBuffer();
    // Ends a socket the port has let go of: its reports are cut off first,
    // so ending it reaches no slot; a live link is closed in order, one
    // still being set up or closing is cut; then its bytes are dropped.
    void DisposeSocket(QAbstractSocket *pOld);
    // Ends a link the port has let go of, in order or cut: its reports are
    // cut off first; its bytes, and a reader held back on it, go with it.
    void DisposeLink(CTcpLink *pOld, bool bAbort);

    // Modbus/TCP Security. The TLS setup every link of a TLS channel speaks
    // with, made once from the settings loaded; null for a channel without
    // TLS, and null with bFailed when the files do not make one (the
    // reason then went to the log and the frame log).
    std::shared_ptr<CTlsContext> TlsContext(bool &bFailed);
    // A link's handshake completed: its line in the frame log, and whether
    // the channel's role table lets its client write (slave work) as the
    // result.
    bool OnTlsSecured(const CTlsSession &objSession, quint32 nLinkID);
    // A TLS link ended on a failure (a handshake refused, bad records): the
    // frame log and the log say why (bRefused: a server channel refused the
    // client in its handshake). A client channel keeps the reason for the
    // window until a link connects. strPeer "address:port".
    void OnTlsFailed(const CTlsSession &objSession, quint32 nLinkID, const QString &strPeer, bool bRefused = false);

    NET_LINK_PARA_S stNetPara;

private:
    int AsyncWindow() const;
    void ProcAsyncSend();
    // Writes the requests taken for the window in one write and keeps them
    // for their replies; false when the write failed.
    bool WriteBatch(const QList<LINK_SEND_DATA_S> &lstBatch, const QList<QByteArray> &lstFrames,
                    const QByteArray &objBytes);
    void ParseAsyncReplies();
    void CheckAsyncTimeouts();

    // Bytes arrived since the previous tick: a partial frame still growing is kept.
    bool bRecvSinceTick = false;
    std::shared_ptr<CTlsContext> pTlsContext;
    bool bTlsSetupFailed = false;
};
