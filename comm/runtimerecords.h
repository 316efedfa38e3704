#pragma once

// Plain records that cross thread boundaries between the ports, the devices,
// the device manager, the GUI and the core services, and the identifiers they
// share. All are value types registered with the meta-type system at start-up.

#include "model/configrecords.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One request handed to a port.
struct LINK_SEND_DATA_S
{
    quint16 nSN = 0;            // serial / MBAP transaction number the reply is matched to
    quint16 nAddr = 0;          // unit address; frames carry its low byte
    quint8 nFuncCode = 0;
    quint8 bNeedResp = 0;       // 0: broadcast, answered once written
    quint32 nIntervalTime = 0;  // master: pause after the exchange; slave: answer delay (ms)
    quint16 nResendCount = 0;   // resends left after a time-out
    quint16 nCRCByteOrder = 0;  // RTU: non-zero sends the CRC's low byte first
    quint32 nTimeout = 0;       // reply time-out (ms)
    // Slave answer: the connection of a TCP server channel its request came
    // on (0: the channel's only link).
    quint32 nLinkID = 0;
    QByteArray objData;         // PDU after the function code
};

// Where a batch of requests goes in a port's send queue. false and true
// read as the tail and the head. Head batches go before everything waiting,
// so two of them leave last in, first out; in-order batches go after the
// head and in-order requests still waiting but before the tail, so they
// overtake waiting polls yet keep the order they were queued in.
enum : int {
    SEND_AT_TAIL = 0,
    SEND_AT_HEAD = 1,
    SEND_AHEAD_IN_ORDER = 2,
};

// The kind of a result or frame event; the frame log shows messages 291 to
// 300 for kinds 0 to 9.
enum LINK_PROC_ERR_EN : qint32 {
    LINK_PROC_ERR = 0,
    LINK_SEND_OK = 1,
    LINK_RECV_OK = 2,
    LINK_SEND_FAILED = 3,
    LINK_RECV_ERR_REPLY = 4,
    LINK_RECV_TIMEOUT = 5,
    LINK_RECV_FRAME_ERR = 6,
    LINK_RECV_CHECK_ERR = 7,
    LINK_RECV_SN_ERR = 8,
    LINK_RECV_PROTOCOL_ERR = 9,
    // A request the client's TLS role does not allow (denied), answered with exception 01.
    LINK_RECV_DENIED = 10,
    // Not a frame: a line of text about the link (a channel state, a TLS
    // handshake), the data its UTF-8 bytes.
    LINK_INFO_TEXT = 11,
    // Not a frame: the channel's new state (a PORT_STATE_*, the one byte of
    // data), relayed among its frames so that a log shows it in their order.
    LINK_PORT_STATE = 12,
};

// What a channel did with a connection of a master, counted by the link
// statistics: turned it away, closed its quietest connection to take it, or
// closed it for time (a request begun and not finished within its bound, a
// link idle past its hold time, a peer that takes no answers).
enum LINK_EVENT_EN : qint32 {
    LINK_EVENT_REFUSED = 0,
    LINK_EVENT_REPLACED = 1,
    LINK_EVENT_TIMED_OUT = 2,
};

// One result delivered by a port: a reply, a time-out, a write failure, or a
// request received on a slave channel. The channel name travels beside it.
struct LINK_RECV_DATA_S
{
    quint16 nSN = 0;
    quint8 nAddr = 0;
    quint8 nFuncCode = 0;
    // Request on a slave channel: the connection it came on, which its answer
    // goes back to (0 on channels of one link).
    quint32 nLinkID = 0;
    // Request on a Modbus TCP channel that holds one slave: that slave takes
    // it whatever its unit, and answers with the request's unit.
    bool bAnyUnit = false;
    qint64 nTime = 0;       // ms since the epoch
    int nRespTime = 0;      // ms from writing the request to the reply or time-out
    LINK_PROC_ERR_EN enResult = LINK_PROC_ERR;
    QByteArray objData;     // reply data after the function code; one byte for an exception
};

// One current value of one data point of the device named beside the list.
struct KV_REAL_DATA_S
{
    quint32 nDataID = 0;
    int nRowIndex = 0;
    QString strValue;
};

// One curve sample.
struct KV_CRV_DATA_S
{
    QString strName;
    quint32 nDataID = 0;
    qint64 nTime = 0;
    double fValue = 0.0;
};

// A reference to one data point of one device (no value).
struct KV_DEV_DATA_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
};

// One value of one data point of one device.
struct KV_DEV_DATA_MAP_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
    QString strValue;
};

// A value of one data point of a known device.
struct DATA_VALUE_S
{
    quint32 nDataID = 0;
    QString strValue;
};

typedef QList<quint32> SFT_LIST_DATA_IDS;
typedef QList<DATA_VALUE_S> DTL_DATA_VALUE;
typedef QList<KV_DEV_DATA_MAP_S> DT_LIST_DEV_DATA_MAP;

// Device states reported by siDeviceStateChanged.
enum : quint16 {
    DEV_STATE_RUNNING = 0,
    DEV_STATE_REPLY_OK = 1,
    DEV_STATE_REPLY_FAILED = 2,
    DEV_STATE_STOPPED = 3,
    DEV_STATE_INITIAL = 4,
    DEV_STATE_CYCLIC_OK = 5,
};

// States 0, 1, 2 and 5 count as running.
inline bool IsRunningDeviceState(quint16 nState)
{
    return nState <= DEV_STATE_REPLY_FAILED || nState == DEV_STATE_CYCLIC_OK;
}

// Kinds of the master device's pending requests.
enum : int {
    REQ_KIND_READ_ONCE = 0,
    REQ_KIND_READ_CYCLIC = 1,
    REQ_KIND_WRITE = 2,
    REQ_KIND_CMD_ONCE = 3,
    REQ_KIND_CMD_REPEAT = 4,
    REQ_KIND_FORWARDED = 5,
};

// Control commands passed with a device id to ProcCtrlCMD.
enum : int {
    CTRL_CMD_DROP_ALL = 0,
    CTRL_CMD_START_CYCLIC = 1,
    CTRL_CMD_READ_ALL_ONCE = 2,
    CTRL_CMD_WRITE_CMD_VALUES = 3,
    CTRL_CMD_STOP_CYCLIC = 4,
    CTRL_CMD_USER_CMDS_REPEAT = 5,
    CTRL_CMD_USER_CMDS_ONCE = 6,
    CTRL_CMD_STOP_USER_CMDS = 7,
    CTRL_CMD_RESUME_CYCLIC = 8,
    CTRL_CMD_UPDATE_ATTR = 9,
    CTRL_CMD_EMIT_STATE = 10,
    CTRL_CMD_CREATE_DEVICE = 11,
    CTRL_CMD_DELETE_DEVICE = 12,
    CTRL_CMD_START = 13,
    CTRL_CMD_STOP = 14,
    CTRL_CMD_RELOAD_ALL = 15,
    CTRL_CMD_REPORT_VALUES = 16,
};

// Result texts of reads and writes that are not message-table texts
// (RESULT_OK, shared with the store and the profile commands, is beside the
// configuration records).
inline constexpr char RESULT_EMPTY_DATA[] = "EMPTYDATA";
inline constexpr char RESULT_WRITE_DATA_ERR[] = "WriteDataErr";
inline constexpr char RESULT_ILLEGAL_DATA[] = "ILGL DATA";

void AppendRealData(QList<KV_REAL_DATA_S> &objList, quint32 nDataID, int nRowIndex,
                    const QString &strValue);
void AppendCrvData(QList<KV_CRV_DATA_S> &objList, const QString &strName, quint32 nDataID,
                   qint64 nTime, double fValue);

// Registers the records that queued signals carry, under their own names.
// Called by main before any thread other than the GUI thread exists.
void RegisterRuntimeMetaTypes();

Q_DECLARE_METATYPE(LINK_SEND_DATA_S)
Q_DECLARE_METATYPE(LINK_RECV_DATA_S)
Q_DECLARE_METATYPE(LINK_PROC_ERR_EN)
Q_DECLARE_METATYPE(LINK_EVENT_EN)
Q_DECLARE_METATYPE(KV_REAL_DATA_S)
Q_DECLARE_METATYPE(KV_CRV_DATA_S)
Q_DECLARE_METATYPE(KV_DEV_DATA_S)
Q_DECLARE_METATYPE(KV_DEV_DATA_MAP_S)
Q_DECLARE_METATYPE(DATA_VALUE_S)
