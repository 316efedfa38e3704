#pragma once

// The port of a TCP server channel, on a listening socket that the TCP
// server manager shares among all server channels of the same port number.
// In slave work it serves several masters at once, each on a connection
// (a link) of its own: every request carries the link it came on, and its
// answer goes back there, whenever it is given. Each link has its own
// receive buffer, flow control, idle clock and stall watch, so a master
// that floods, pauses or never reads holds up only itself. A master always
// gets in: a request begun must be whole within 2 s of its first byte, the
// hold time counts from the last whole request, and a new connection to a
// full channel takes the place of the link that has gone longest without a
// whole request (never one that is owed an answer, nor one that has not yet
// had 2 s for its first request or is still in its TLS handshake; when
// every link is such, the newcomer is refused). In master work the
// channel serves one link, and everything it writes goes there.

#include "comm/portnet.h"

#include <QHostAddress>

#include <deque>
#include <memory>
#include <vector>

class CTcpLink;

class CPortNetTCPServer : public CPortNet
{
    Q_OBJECT

public:
    static constexpr qint64 RELISTEN_MS = 2000;
    // The hold time is looked at again at least this often: its limit is
    // on the monotonic source, which can be moved forward where no timer
    // follows it.
    static constexpr int HOLD_CHECK_MAX_MS = 1000;

    CPortNetTCPServer(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);
    ~CPortNetTCPServer() override;

    // The last link taken, also after it has gone.
    void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr) override;
    bool OpenPort() override;
    void ClosePort() override;
    // The channel's only link (master work).
    bool WriteBytes(const QByteArray &objData) override;
    bool WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize) override;
    const QString &LinkName(quint32 nLinkID) override;
    void Proc100ms() override;
    // A slave channel ticks only while a link has something for the tick:
    // a request begun, reading held back, answers the master does not take,
    // or a listen to try again. The hold time has a timer of its own.
    bool NeedsTick() override;
    // Of the link in use.
    qint64 UnsentBytes() override;
    void ReadChannel() override;
    void DropPeer() override;

    enum OFFER_RESULT_EN {
        OFFER_TAKEN = 0,
        OFFER_NO_ROOM,       // the port would take it once a link of its own ends
        OFFER_REFUSED,       // stopped, failed, or the filters do not admit it
        OFFER_HANDSHAKES_BUSY,  // a TLS channel has begun its handshakes of the second
    };
    // A TLS server channel begins at most this many handshakes in a second
    // (on the monotonic source): each costs the channel thread as much as a
    // hundred requests, so a flood of them cannot slow the other channels.
    static constexpr int MAX_HANDSHAKES_PER_SECOND = 50;
    // The port's thread, called by its TCP server manager: when the port
    // takes clients (it is neither stopped nor failed), its client and local
    // address filters admit the connection and it has room for one more link
    // than it serves and has on its way, reserves the room, makes the link
    // its own (a port deleted before taking it deletes it too), posts its
    // taking to this thread's loop and gives OFFER_TAKEN.
    // bSharedPort: other channels are registered on the same port number.
    // bMayReplace: a full slave channel takes it too, in the place of its
    // quietest link (as many at once as it has links). Connections accepted
    // before the port has taken the ones before never overfill it. A TLS
    // channel that has begun MAX_HANDSHAKES_PER_SECOND handshakes within the
    // last second gives OFFER_HANDSHAKES_BUSY.
    OFFER_RESULT_EN OfferLink(CTcpLink *pTempLink, bool bSharedPort, bool bMayReplace);
    // Any thread: the channel's name.
    QString Name() const { return strPortName; }
    QStringList ConnectedPeers() override;
    // Any thread: the Local IP the channel listens on ("--" or empty: every address).
    QString ListenIP();
    // Any thread: links served now.
    int LinkCount();

    // A connection the manager could not hand to any port, counted here.
    void ReportRefused(const QString &strPeer, const QString &strWhy);

protected:
    void OnLineSilence() override;
    // Of the link in use.
    bool HasUnreadInput() override;
    void SlaveTick() override;
    void ResumeHeldReads() override;
    // A quarter of the devices' room for each link while there are several.
    int PeerRequestShare() override;
    // The link in use is closed: a request it began was not whole in time.
    void OnPartialRequestTimeout() override;

private:
    struct SERVER_LINK_S
    {
        CPortNetTCPServer *pPort = nullptr;
        CTcpLink *pLink = nullptr;      // null once the link has ended
        quint32 nLinkID = 0;
        PEER_RECV_S stRecv;             // swapped in while the link is in use
        qint64 nConnectMs = 0;          // monotonic ms when it was taken
        QString strName;                // "address:port" of the master
        QString strTlsPeer;             // its role and certificate once secured, as listed after strName
    };
    using LinkPtr = std::unique_ptr<SERVER_LINK_S>;

    // The link OfferLink reserved room for, taken on the next pass.
    void TakeClientLink(CTcpLink *pTempLink);

    // The link's receive state is the port's while the scope lasts. A link
    // already in use is left as it is. A slave's only link stays in use
    // after its scope, so a master polling alone costs no swap at each
    // request; the next scope of another link takes it out first.
    class CLinkScope
    {
    public:
        CLinkScope(CPortNetTCPServer *pPort, SERVER_LINK_S *pLink) : pPort(pPort)
        {
            // The link already in use, mostly a slave's only one, costs nothing.
            ++pPort->nScopes;
            if (pPort->pCur != pLink)
                Enter(pLink);
        }
        ~CLinkScope()
        {
            --pPort->nScopes;
            if (bEntered)
                Leave();
        }
        CLinkScope(const CLinkScope &) = delete;
        CLinkScope &operator=(const CLinkScope &) = delete;

    private:
        void Enter(SERVER_LINK_S *pLink);
        void Leave();

        CPortNetTCPServer *pPort;
        bool bEntered = false;
    };

    // Whether the port deals with the link in use (pCur) alone: within its
    // scope, or a master's only link; a slave's link merely left in use is not.
    bool InLinkScope() const;
    void EnterLink(SERVER_LINK_S *pLink);
    void LeaveLink();
    SERVER_LINK_S *FindLink(const CTcpLink *pLink);
    SERVER_LINK_S *FindLink(quint32 nLinkID);
    // The link of an answer: by its id, or the only one for id 0.
    SERVER_LINK_S *AnswerLink(quint32 nLinkID);
    // The link in use has ended, or is cut (bAbort): its bytes are dropped
    // and it goes at the next RemoveEndedLinks. A link closed in order still
    // delivers what was written to it.
    void EndLink(bool bAbort);
    // Forgets the links that ended; the port waits for clients when none is left.
    void RemoveEndedLinks()
    {
        if (bLinksEnded)
            RemoveEndedLinksNow();
    }
    void RemoveEndedLinksNow();
    void EndReservation();

    // Events of one link.
    static void LinkReadable(void *pEntry);
    void OnLinkReadable(SERVER_LINK_S *pEntry);
    void OnLinkTaken(CTcpLink *pLink);
    void OnLinkBroken(CTcpLink *pLink);
    // Its TLS handshake completed: the client's role decides what it may do.
    void OnLinkSecured(CTcpLink *pLink);
    // Reads and answers the link in use, within a pass.
    void ServeLink();
    // One read into the receive buffer; true when it filled the room asked
    // for, so more may wait.
    bool ReadLink();
    // A write the link refused, in the debug log.
    void NoteWriteFailed(const SERVER_LINK_S *pLink);
    void ReadAvailable();
    // Links that have answers still owed to them (parked, queued or with the
    // devices), so their idle clocks do not run.
    bool IsLinkOwed(quint32 nLinkID, bool bQueueChecked, const QList<quint32> &lstQueued);
    // The receive state of a link, swapped in or not.
    const PEER_RECV_S &RecvOf(const SERVER_LINK_S *pLink) const;
    // Whether a live link is owed an answer: with the devices, parked,
    // queued, or written and not yet taken by its master. lstQueued holds
    // the links of the queued answers once bQueueChecked.
    bool OwesAnswer(const SERVER_LINK_S *pLink, bool &bQueueChecked, QList<quint32> &lstQueued);
    // Monotonic ms of the link's last whole request, or of its connection
    // before the first.
    qint64 QuietSinceMs(const SERVER_LINK_S *pLink) const;
    // The live link that has gone longest without a whole request and is
    // owed no answer (links that never sent one go first, oldest first);
    // a link younger than PARTIAL_REQUEST_MS or still in its TLS handshake
    // is never it. Null when no link may be replaced.
    SERVER_LINK_S *QuietestLink();
    bool HasHadItsChance(const SERVER_LINK_S *pLink, qint64 nNowMs) const;
    int LiveLinkCount() const;
    // Under objStateMutex: the names of the links served, for the channel tools.
    void PublishPeerNames();
    // Closes the links whose hold time is over and arms the hold timer for
    // the earliest one still to come.
    void CheckHoldTimes();
    void ArmHoldTimer(qint64 nDueMs);
    // After a write to the link: answers piling up past MAX_UNSENT_BYTES
    // need the tick's stall watch.
    void NoteLinkWritten(const CTcpLink &objLink);

    std::vector<LinkPtr> vecLinks;
    SERVER_LINK_S *pCur = nullptr;      // the link in use
    int nScopes = 0;                    // link scopes open: pCur is dealt with
    bool bLinksEnded = false;           // a link ended since RemoveEndedLinks
    SERVER_LINK_S *pLastWritten = nullptr;
    quint32 nNextLinkID = 1;
    // Which link the next resumption of held reads starts with.
    size_t nResumeStart = 0;
    // Under objStateMutex: links served and hand-overs on their way, and the
    // last link taken, for the channel tools.
    int nLinkCount = 0;
    int nReserved = 0;
    int nLinkLimit = 1;                 // links served at most, as the manager last offered
    // When the handshakes of the last second began (monotonic ms), oldest first.
    std::deque<qint64> dqHandshakeStartsMs;
    QStringList lstPeerNames;
    quint16 nClientLocalPort = 0;
    quint16 nClientPeerPort = 0;
    QString strClientAddr;
    // The port number the manager lists this port under; 0 while unlisted.
    quint16 nRegPort = 0;
    // Since the last try to listen: one that failed is tried again every
    // RELISTEN_MS until it succeeds or the channel is stopped.
    QElapsedTimer objListenTry;
    // Slave work: single-shot, for the earliest hold time of the links
    // (monotonic ms in nHoldDueMs), so the tick may sleep meanwhile.
    QTimer *pHoldTimer = nullptr;
    qint64 nHoldDueMs = 0;
    // What a read takes from a link, last: its first bytes, all a polled
    // read has, share the page of the fields each answer uses, and the
    // thread's stack stays a page or two deep instead of a slice.
    char arrSlice[MAX_READ_SLICE];
};
