#pragma once

// The configuration records of a project. They are plain value types: the
// project store keeps them and hands out copies, the profile reader and writer
// turn them into XML elements, the device runtime works on copies. Texts and
// lists are implicitly shared, so copies are cheap. A default-constructed
// record has empty texts and lists, zero numbers and false flags; the producers
// (profile reader, store creation operations) set every other default.
//
// Field names are the names of the profile attributes that carry them; the few
// fields without an attribute are named after the profile element that holds
// them (VALUE, CHIPV, DeviceData) or carry the usual prefixes (nRowIndex, pswdp).

#include "app/enumitem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Device types (DeviceType); a channel carries devices of one type only.
enum : int {
    DEV_TYPE_MB_MASTER = 1,
    DEV_TYPE_MB_SLAVE = 2,
    DEV_TYPE_HOST = 4,
    DEV_TYPE_ALL = DEV_TYPE_MB_MASTER | DEV_TYPE_MB_SLAVE | DEV_TYPE_HOST,
};

// Modbus data areas of a data point (BLOCK).
enum : quint16 {
    DATA_BLOCK_COILS = 0,
    DATA_BLOCK_DISCRETE_INPUTS = 1,
    DATA_BLOCK_HOLDING_REGS = 2,
    DATA_BLOCK_INPUT_REGS = 3,
};

// The largest quantity (Size) of one data point in a register block: what
// one request can carry.
constexpr quint16 MAX_HOLDING_QUANTITY = 123;
constexpr quint16 MAX_INPUT_QUANTITY = 125;

// Transmission types of a data point (PrtcTYPE): how the raw bytes are read.
enum : quint16 {
    PRTC_TYPE_INT = 0,
    PRTC_TYPE_UINT = 1,
    PRTC_TYPE_FLOAT = 2,
    PRTC_TYPE_BYTES = 3,
    PRTC_TYPE_BIT = 4,
};

// Display types of a data point (ShowType): how the value is shown and typed.
enum : quint16 {
    SHOW_TYPE_FLOAT = 0,
    SHOW_TYPE_BINARY = 1,
    SHOW_TYPE_DEC = 2,
    SHOW_TYPE_HEX = 3,
    SHOW_TYPE_BYTES = 4,
    SHOW_TYPE_STRING = 5,
    SHOW_TYPE_EPOCH_SEC = 6,
    SHOW_TYPE_ENUM = 7,
};

// Simulation strategies of a data point (Stategy).
enum : quint16 {
    SIMUL_FIXED = 0,
    SIMUL_LINE = 1,
    SIMUL_PARABOLA = 2,
    SIMUL_SINE = 3,
    SIMUL_SQUARE = 4,
    SIMUL_PRESET = 5,
    SIMUL_BIND = 6,
};

// The pseudo-channel of host devices; no port object exists for it.
inline constexpr char HOST_PORT_NAME[] = "HOST";

// The answer of every store, profile and device operation that succeeded.
inline constexpr char RESULT_OK[] = "OK";

// One device of the project.
struct DEVICE_PARA_S
{
    quint32 ID = 0;
    QString Name;
    QStringList PORTS;          // channels the device works on; "HOST" for a host device
    quint32 DeviceType = 0;     // 1 Master, 2 Slave, 4 Host
    quint16 Addr = 0;           // Modbus unit address
    quint16 BindMode = 0;       // simulated slave: 0 None, 1 Transparent, 2 Cache
    quint32 BindDeviceID = 0;
    QStringList GROUPS;         // data groups of the device, in display order
    QString cGp;                // group chosen for the device's data table
    qint16 AddrOffset = 0;      // added to addresses sent, subtracted from addresses received
    quint16 AddrUIMode = 0;     // 0 DEC, 1 HEX
    quint16 CRCByteOder = 0;
    quint16 BlockBitOder = 0;   // 0 MSB Left, 1 MSB Right
    quint16 PackWay = 0;        // 0 By Line, 1 By Address, 2 By List Order
    quint16 BitGap = 0;
    quint16 RegGap = 0;
    quint16 OneReg10 = 0;       // single register write: 0 function 6, 1 function 16
    quint16 OneCoil0F = 0;      // single coil write: 0 function 5, 1 function 15
    quint16 BCast1 = 0;
    quint16 BCast2 = 0;
    quint16 IsBCDevice = 0;
    quint16 BathReadMode = 0;   // after start-up: 0 Close, 1 Single, 2 Cycle
    quint16 mr_reg = 0;         // registers per read request, 1 to 125
    quint16 mr_bit = 0;         // bits per read request, 1 to 2000
    quint32 p_invl = 0;         // pause between cyclic rounds (s)
    quint32 btime = 0;          // write batching time (ms)
    // Simulated slave: addresses no data point covers read as 0 and take
    // writes (else they get exception 2); written to profiles only when set.
    quint16 UnmappedZero = 0;
    // Simulated slave: a master's reads and writes of addresses without a
    // point create points for them; written to profiles only when set.
    quint16 Learn = 0;

    // The store reorders its device list by swapping records in place.
    void swap(DEVICE_PARA_S &other) noexcept
    {
        DEVICE_PARA_S tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }
};

inline void swap(DEVICE_PARA_S &a, DEVICE_PARA_S &b) noexcept
{
    a.swap(b);
}

// How a simulated or host device produces the value of a data point.
struct DATA_SIMUL_PARA_S
{
    quint16 Stategy = 0;
    QString Coef_a;
    QString Coef_b;
    QString Coef_c;
    QString Coef_d;
    QString Coef_e;
    quint32 XInvl = 0;          // refresh interval (ms)
    quint16 TimeBngrWay = 0;    // time axis starts: 0 app start, 1 device start, 2 midnight
    double ResetStep = 0.0;     // time axis reset interval (h)
    double MaxRadom = 0.0;
    double MinRadom = 0.0;
    double MaxValue = 0.0;
    double MinValue = 0.0;
    QStringList datarry;        // preset values of strategy 5
    quint32 BindDeviceID = 0;   // bound data point of strategy 6
    quint32 BindDataID = 0;
};

// A data point's own access: as its area allows (coils and holding
// registers read and write), or read only although its area is writable.
enum : quint16 {
    DATA_ACCESS_AREA = 0,
    DATA_ACCESS_READ_ONLY = 1,
};

// One data point of a device.
struct DEVICE_DATA_PARA_S
{
    qint32 nRowIndex = 0;       // position in the device's list, kept by the store
    quint32 ID = 0;
    quint16 Addr = 0;
    quint16 Size = 0;           // registers covered
    quint16 BitOffset = 0;
    quint16 BitNum = 0;
    quint16 PointNum = 0;       // decimals shown
    quint16 ShowType = 0;
    quint16 PrtcTYPE = 0;
    quint16 BLOCK = 0;
    quint16 ByteOder = 0;       // 0 high byte first in each register
    quint16 WordOder = 0;       // 0 most significant register first
    quint16 IsBRead = 0;        // takes part in cyclic reading
    quint16 Learnt = 0;         // made by a slave learning from requests; written only when set
    quint16 Access = 0;         // DATA_ACCESS_*: a register map's read-only mark; written only when set
    double Gain = 0.0;          // value = raw × Gain + Offset
    double Offset = 0.0;
    quint32 IntervalTime = 0;   // request interval (ms)
    quint16 ResendCount = 0;
    quint32 Time = 0;           // reply time-out (ms)
    DATA_SIMUL_PARA_S VALUE;    // simulation part
    QString Name;
    QString Unit;
    QString Range;
    QString Color;              // #RRGGBB or #AARRGGBB, empty for none
    QString CmdValue;
    QList<DATA_ENUM_ITEM_S> ENUMS;
    QStringList GROUPS;
};

// One user-defined command of a device.
struct SELF_CMD_PARA_S
{
    quint32 sel = 0;            // selected for sending
    quint32 ID = 0;
    QString cmd;                // function code and data bytes as hexadecimal text
    QString Name;
    quint32 timeout = 0;        // ms
    quint32 timedelay = 0;      // ms, the request interval of the command
};

// Where one chip stands on one page, in page pixels.
struct CHIP_PLACE_S
{
    quint32 ID = 0;             // chip ID
    qint32 PosX = 0;
    qint32 PosY = 0;
    qint32 Width = 0;
    qint32 Height = 0;
};

// One dashboard page.
struct PAGE_PARA_S
{
    quint32 ID = 0;
    QString Name;
    QString BackColor;          // #AARRGGBB
    qint32 width = 0;
    qint32 hight = 0;
    QString PicPath;
    QList<CHIP_PLACE_S> CHIPV;  // placements, in drawing order
};

// One data point bound to a chip.
struct CHIP_DATA_BIND_S
{
    quint32 DeviceID = 0;
    quint32 DataID = 0;
    QString ExtroPara;          // "key::value" parts joined by ";"
};

// One dashboard chip.
struct CHIP_PARA_S
{
    quint32 ID = 0;
    qint32 lock = 0;
    qint32 Type = 0;
    qint32 Intvl = 0;           // refresh period in dashboard ticks
    QString ExtroPara;          // "key::value" parts joined by ";"
    QList<CHIP_DATA_BIND_S> DeviceData;
};

// A reference to one data point.
struct DEVICE_DATA_REF_S
{
    quint32 DeviceID = 0;
    quint32 DataID = 0;
};

// One condition of an alarm.
struct ALARM_CONDITION_S
{
    bool isValid = false;
    quint32 DeviceID = 0;
    quint32 DataID = 0;
    quint32 Type = 0;           // comparison, 0 "? > T" to 7 "?<T1 OR T2<?"
    QString Th1;
    QString Th2;
    QString Rd1;                // hysteresis of threshold 1
    QString Rd2;                // hysteresis of threshold 2
    bool isDes = false;         // thresholds come from the data points below
    quint32 desDv1 = 0;
    quint32 desData1 = 0;
    quint32 desDv2 = 0;
    quint32 desData2 = 0;
};

// One alarm definition.
struct ALARM_PARA_S
{
    quint32 ID = 0;
    QString Name;
    QString Type;               // alarm type name
    quint32 Level = 0;          // 0 Major, 1 Minor, 2 Tip
    ALARM_CONDITION_S Condition1;
    ALARM_CONDITION_S Condition2;
    ALARM_CONDITION_S Condition3;
    quint32 Ralation12 = 0;     // 0 AND, 1 OR
    quint32 Ralation23 = 0;
    quint32 Confirm = 0;
    quint32 Sound = 0;
    quint32 GenTime = 0;        // trigger delay (s)
    quint32 ClearTime = 0;      // recovery delay (s)
    QList<DEVICE_DATA_REF_S> OUT;
};

// One user tag of a publish topic.
struct MQTT_SELF_FLAG_S
{
    quint32 ID = 0;
    quint32 Type = 0;           // 0 Fixed, 1 Time(s), 2 Time(ms)
    QString Name;
    QString Value;
};

// One publish topic.
struct MQTT_PUB_TOPIC_S
{
    quint32 ID = 0;
    QString Name;
    quint32 period = 0;         // ms
    quint16 qos = 0;
    quint16 zip = 0;
    quint16 retain = 0;
    quint16 format = 0;         // 0 JSON(Name), 1 JSON(Addr.)
    QList<MQTT_SELF_FLAG_S> TAGS;
    QList<DEVICE_DATA_REF_S> DATAS;
};

// One subscribe topic.
struct MQTT_SUB_TOPIC_S
{
    quint32 ID = 0;
    QString Name;
    quint16 qos = 0;
    quint16 unzip = 0;
    quint16 format = 0;
};

// One connection to an MQTT broker.
struct MQTT_LINK_PARA_S
{
    quint32 ID = 0;
    QString Name;
    QString clientid;
    QString host;
    quint16 port = 0;
    QString user;
    QString psw;
    QString pswdp;              // protected form of psw last read from or written to a profile
    quint32 vsion = 0;          // 0 MQ_V3.1, 1 MQ_V3.1.1, 2 MQ_V5.0
    quint32 kpav = 0;           // keep-alive (s)
    quint16 clnssn = 0;
    quint32 snexpitvl = 0;      // session expiry (s)
    quint16 shortlk = 0;
    quint16 ssl = 0;
    quint16 sslsv = 0;          // verify the broker's certificate
    quint16 sslcv = 0;          // present the local certificate
    QString sslcap;
    QString ssllcp;
    QString sslkp;
    QList<MQTT_PUB_TOPIC_S> TOPICPUB;
    QList<MQTT_SUB_TOPIC_S> TOPICSUB;
};

// One data point shown in a real-time curve window.
struct CURVE_DATA_PARA_S
{
    quint32 spsn = 0;           // curve window number
    quint32 DeviceID = 0;
    quint32 DataID = 0;
    quint16 IsRightY = 0;
    QString Color;
};
