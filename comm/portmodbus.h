#pragma once

// Modbus on top of the port base: RTU, ASCII and MBAP (Modbus TCP) frames,
// the master's one-request-at-a-time exchange with reply extraction and
// checks, and the cutting of requests out of the received bytes in slave
// work. The physical channel comes from subclasses.

#include "comm/modbuscodec.h"
#include "comm/portbase.h"

#include <QVector>

class QTimer;

// Framing modes of a channel.
enum : quint16 {
    TRANS_MODE_RTU = 0,
    TRANS_MODE_ASCII = 1,
    TRANS_MODE_MBAP = 2,
    TRANS_MODE_MBAP_ASYNC = 3,
};

class CPortModbus : public CPortBase
{
    Q_OBJECT

public:
    // ':', two hex digits for each of at most 255 bytes (unit, PDU, LRC), "\r\n".
    static constexpr int MAX_ASCII_FRAME_SIZE = 513;
    // MBAP length field: unit plus a PDU of at most 253 bytes.
    static constexpr int MAX_MBAP_LENGTH = 254;

    CPortModbus(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);

    void ProcSend() override;
    void ParseRecvData() override;
    void ParseSlaveRequest(QByteArray &objBuffer, LINK_RECV_DATA_S &stData, QByteArray &objFrame) override;
    void BuildFrame(const LINK_SEND_DATA_S &stData, QByteArray &objFrame) override;
    bool AnswerKeptRead(QByteArray &objBuffer) override;
    bool AnswerKeptRead(const char *pRequest, int nSize) override;
    // 0 upper-case hex digits in ASCII frames, any other value lower case.
    virtual quint16 GetCharType() = 0;

protected:
    // The reply or request bytes without framing characters.
    bool checkFrame(const QByteArray &objPdu);
    static bool checkRtuCrc(const QByteArray &objFrame);
    // Result 0: no complete frame yet; 2: a frame in objPdu; 6, 8, 9: bytes
    // removed from the buffer into objPdu.
    LINK_PROC_ERR_EN extractMasterResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                           QByteArray &objPdu);
    LINK_PROC_ERR_EN extractMbapResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                         QByteArray &objPdu);
    // What a reply of the unit and function code, with its data (after the
    // code, without check sum), is to the pending request: a good reply
    // (objResult its data), an exception answer (objResult the code), or a
    // frame error.
    static LINK_PROC_ERR_EN ReplyResult(const SEND_CONTEXT_S &stPending, quint8 nUnit, quint8 nFuncCode,
                                        const QByteArray &objData, QByteArray &objResult);
    // Cuts one RTU request off the buffer. bBlockEnds: the line has been
    // silent for 3.5 characters since the buffer's last byte.
    void splitRtuRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame, bool bBlockEnds);

    // RTU: the silences of the channel's line (see RtuLineSilences). A
    // channel without line timing (RTU over TCP) has no character gap: it
    // cuts frames by layout and check, and cuts the bytes that make none
    // after 2 ms without more, the standard's 1.75 ms of fast lines.
    virtual RTU_SILENCES_S RtuTiming();
    // Whether the channel's RTU frames are cut by the line's silences: a
    // frame ends only after the frame gap, and one with a character gap
    // inside it is discarded; a reply or request is taken only then.
    bool HasLineTiming();
    // Serial RTU, around each read: the bytes about to be appended were
    // seen at nSeenNs (NowNs; a frame gap before them ends the frame before;
    // a character gap breaks the frame they belong to), and after the read
    // the silence timer runs from then.
    void BeginLineRead(qint64 nBytes, qint64 nSeenNs);
    void EndLineRead();
    // Whether bytes wait in the channel that the port has not read yet.
    virtual bool HasUnreadInput();
    // The silence timer ran: the peer whose line has stayed silent since its
    // last bytes has them cut as a frame that is complete. A port serving
    // several peers looks at each of them, since each line falls silent on
    // its own.
    virtual void OnLineSilence();
    // Of the peer in use: 0 when its line has been silent long enough, the
    // ms still to wait otherwise, -1 when none of its bytes wait for it.
    int SilenceDueInMs();
    // The line of the peer in use has been silent: the bytes left over are
    // cut as a frame that is complete.
    void CutAtSilence();
    // The silence timer runs within nMs, or sooner if it already does.
    void ArmSilenceTimer(int nMs);

    quint16 nSlaveSN = 0;

private:
    // The frame gap rounded up to whole ms, for the silence timer.
    int FrameGapMs();
    // Line timing: the block the line has brought since its last frame gap
    // is complete; it is cut whole (slave) or taken as the reply (master).
    void cutLineBlock(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame);
    void takeLineReply();
    LINK_PROC_ERR_EN extractAsciiResponse(QByteArray &objBuffer, QByteArray &objPdu);
    LINK_PROC_ERR_EN extractRtuResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                        QByteArray &objPdu);
    void cutAsciiRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame);
    void cutMbapRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame);
    void completeRequest(const SEND_CONTEXT_S &stPending, const QByteArray &objPdu);
    bool isMbapMode();

    QTimer *pSilenceTimer = nullptr;
    bool bLineSilent = false;
    // Line timing, the reads of the block since the last frame gap: where
    // in the buffer each one's bytes begin, how many, and when they were seen.
    struct LINE_READ_S
    {
        int nPos = 0;
        int nBytes = 0;
        qint64 nSeenNs = 0;
    };
    // The block is complete: where in the buffer a silence of more than the
    // character gap came before a read, in vecCharGaps.
    void FindCharGaps();

    // Line timing: when the last bytes arrived, whether the block they
    // belong to overran a frame's length, its reads, and where in the buffer
    // a silence of more than the character gap came before a byte
    // (bAfterCharGap: the bytes left in the buffer began after such a silence).
    qint64 nLastArrivalNs = 0;
    bool bBlockBroken = false;
    QVector<LINE_READ_S> vecBlockReads;
    QVector<int> vecCharGaps;
    bool bAfterCharGap = false;
};
