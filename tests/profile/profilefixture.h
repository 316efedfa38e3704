/*
 * Both builders return nothing and work on the shared project store: they clear it, then add
 * channels, devices, data points and whatever refers to them. That order matters, because later
 * steps use the device, page and chip IDs that earlier calls handed out. NetLink() and
 * EveryFormatDataPoints() only prepare values, which reach the store when a builder passes them
 * on. The file and lint helpers make no test assertions but report failure through their return
 * value, so the calling test has to check it. The key folder is chosen through the process
 * environment, separately from the store.
 */
#pragma once

// Shared helpers of the profile tests: a private key folder per test run, a
// project that uses every element and attribute of the profile, and checks
// on written files.

#include "app/syspara.h"
#include "model/portparastore.h"
#include "model/projectstore.h"

#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QtTest>

namespace profilefixture {

// Secrets the full project holds; none may appear in a written file.
inline const QString MQTT_PASSWORD = QStringLiteral("Mqtt-Pa55word-7f3e");
inline const QString MQTT_PASSWORD2 = QStringLiteral("Zweites Passwort \u00e4\u00f6\u00fc");
inline const QString SESSION_KEY = QStringLiteral("HEX0A0B0C0D0E0F1a2b3c4d");
inline const QString TLS_KEY_PASSWORD = QStringLiteral("Schl\u00fcssel f\u00fcr TLS");

// Points the key folder at a directory, so a test never touches the user's
// real key. Call again with another directory for "another user".
inline void UseKeyFolder(const QString &strDir)
{
    // The variable holds for the whole process and is inherited by child processes, until the next
    // call replaces it. Only lookups made after the call see the new folder, so call this before
    // the code under test looks for its key.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(strDir));
}

inline QByteArray ReadAll(const QString &strPath)
{
    QFile objFile(strPath);
    // A file that can't be opened and a file with no content both give an empty array, so a test
    // that needs to tell them apart must check for existence itself.
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

inline bool WriteAll(const QString &strPath, const QByteArray &baData)
{
    QFile objFile(strPath);
    // Old content is discarded on opening, and a failed open skips the write. A short write counts
    // as failure; writing an empty array succeeds, since 0 bytes written equals its size, and
    // leaves an empty file.
    return objFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && objFile.write(baData) == baData.size();
}

// xmllint's verdict on a file: empty when well-formed, else its message.
inline QString XmlLintErrors(const QString &strPath)
{
    QProcess objLint;
    // Program and arguments are passed separately without a shell, so a path with spaces or quotes
    // needs no escaping.
    objLint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), strPath});
    // The wait is at most 10 seconds. It also returns false when xmllint can't be started, so a
    // machine without the tool gets this same message.
    if (!objLint.waitForFinished(10000))
        return QStringLiteral("xmllint did not finish");
    // The exit status is tested first because the exit code means something only after a normal
    // exit. The code is appended to the message so that a failure is never an empty string: a
    // silent exit with code 1 still gives " (exit 1)".
    if (objLint.exitStatus() != QProcess::NormalExit || objLint.exitCode() != 0)
        return QString::fromLocal8Bit(objLint.readAllStandardError()) + QStringLiteral(" (exit ")
            + QString::number(objLint.exitCode()) + QLatin1Char(')');
    return QString();
}

inline void AppendComPort(const COM_PORT_PARA_S &stCom)
{
    // The port is appended straight to the shared list instead of through a setter, so the mutex
    // is taken here and held until the function returns. Nothing checks whether the name is
    // already in the list.
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().append(stCom);
}

inline NET_LINK_PARA_S NetLink(const QString &strName, quint16 nMode, quint16 nTrans)
{
    NET_LINK_PARA_S stNet;
    // Starts from what the store gives for this name, then replaces the two modes. The result is a
    // local value: changes to it count only once the caller hands it to SetNetLinkCfg().
    GetNetLinkCfg(strName, stNet);
    stNet.LinkMode = nMode;
    stNet.TransMode = nTrans;
    return stNet;
}

// One data point per transmission type and display type, with every field
// set away from its default, simulations of every strategy, labels and groups.
inline QList<DEVICE_DATA_PARA_S> EveryFormatDataPoints()
{
    struct FORMAT_S { quint16 nBlock, nPrtc, nShow, nSize; };
    // Each row is block, PrtcTYPE, ShowType and size. The row number n, 0 to 9, drives the other
    // values below, so inserting a row in the middle changes the data of all the points after it.
    const FORMAT_S arrFormats[] = {
        {0, 4, 1, 1}, {1, 4, 1, 1}, {2, 0, 2, 1}, {2, 1, 3, 2}, {3, 2, 0, 2},
        {3, 2, 0, 4}, {2, 3, 4, 3}, {2, 3, 5, 8}, {3, 1, 6, 2}, {2, 1, 7, 1},
    };
    QList<DEVICE_DATA_PARA_S> lstData;
    int n = 0;
    for (const FORMAT_S &stFormat : arrFormats) {
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = stFormat.nBlock;
        // The defaults are filled in after the block is set and before the other fields, so that
        // the assignments below override them.
        SetDataCfgDefaults(stData);
        stData.PrtcTYPE = stFormat.nPrtc;
        stData.ShowType = stFormat.nShow;
        stData.Size = stFormat.nSize;
        // Sixteen bits per unit of size: size 1 gives 16 and size 8 gives 128.
        stData.BitNum = quint16(stFormat.nSize * 16);
        stData.Addr = quint16(100 + 10 * n);
        stData.BitOffset = quint16(n % 3);
        stData.PointNum = quint16(n % 4);
        // Holds the characters XML reserves as well as non-Latin text, so a writer that misses
        // escaping or encoding shows up.
        stData.Name = QStringLiteral("Point %1 <&\"'> \u6e29\u5ea6").arg(n);
        stData.Unit = n % 2 ? QStringLiteral("\u00b0C") : QStringLiteral("kPa");
        stData.Range = QStringLiteral("0~%1").arg(100 * (n + 1));
        // Six zero-padded hex digits follow a fixed FF. For n = 0 this is "#FF102030", for n = 9
        // "#FFa141e0"; the mask would keep the width at six digits if more rows were added.
        stData.Color = QStringLiteral("#FF%1").arg((0x102030 * (n + 1)) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        stData.CmdValue = QString::number(n * 7);
        // Gain and offset include values without a short exact form, such as 0.1 * 3 and -1/3, so
        // digits lost in writing them as text can be noticed.
        stData.Gain = 0.1 * (n + 1);
        stData.Offset = -1.0 / 3.0 * n;
        stData.ByteOder = quint16(n % 2);
        stData.WordOder = quint16((n / 2) % 2);
        stData.IsBRead = quint16(n % 3 != 0);
        stData.IntervalTime = quint32(n * 100);
        stData.Time = quint32(500 + n);
        stData.ResendCount = quint16(n % 4);
        DATA_SIMUL_PARA_S &stSim = stData.VALUE;
        // Ten points cover strategies 0 to 6; the last three start again at 0, 1 and 2.
        stSim.Stategy = quint16(n % 7);
        stSim.TimeBngrWay = quint16(n % 3);
        stSim.Coef_a = QStringLiteral("1.5");
        stSim.Coef_b = QString::number(-n);
        stSim.Coef_c = QStringLiteral("2e3");
        stSim.Coef_d = QStringLiteral("0.25");
        stSim.Coef_e = QStringLiteral("7");
        stSim.ResetStep = 24.0;
        stSim.XInvl = quint32(250 * (n + 1));
        stSim.MaxRadom = 0.5;
        stSim.MinRadom = -0.5;
        stSim.MaxValue = 1e6;
        stSim.MinValue = -1e-6;
        stSim.datarry = QStringList{QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("-3")};
        // These two numbers come from n and not from the devices created by the builder, so they
        // need not name an existing device or data point.
        stSim.BindDeviceID = quint32(n);
        stSim.BindDataID = quint32(n + 1);
        // Only the last row has display type 7, so only that point gets enum texts, one of them
        // for a negative value.
        if (stFormat.nShow == 7)
            stData.ENUMS = {{0, QStringLiteral("Off"), 0}, {1, QStringLiteral("On"), 0}, {-1, QStringLiteral("Fault"), 0}};
        stData.GROUPS = n % 2 ? QStringList{QStringLiteral("Main"), QStringLiteral("Aux")} : QStringList{QStringLiteral("Main")};
        lstData.append(stData);
        ++n;
    }
    return lstData;
}

// Fills the store with a project that uses every element of the profile:
// channels of every kind, devices of every type, data points of every
// format, user commands, alarms, MQTT links with passwords, pages, chips,
// curve and history selections and a flow file.
inline void BuildFullProject()
{
    // Clearing first keeps anything an earlier test left in the store out of this project.
    ClearProjectCfg();
    SetFlowFilePath(QStringLiteral("/home/user/flows/plant & \"line\" 1.klcc"));

    COM_PORT_PARA_S stCom;
    stCom.Name = QStringLiteral("ttyUSB0");
    stCom.Remarks = QStringLiteral("RS-485 adapter");
    stCom.Baund = 115200;
    stCom.Parity = 2;
    stCom.StopBit = 1;
    stCom.DataBit = 1;
    stCom.FlowCtrl = 1;
    stCom.DTR = 1;
    stCom.TransMode = 1;
    stCom.CharType = 1;
    stCom.BreakTime = 35;
    AppendComPort(stCom);
    // The same variable is reused, so the second port keeps parity, stop bit, data bit, flow
    // control, DTR, CharType and BreakTime from the first. A field added above also applies here
    // unless it is reset.
    stCom.Name = QStringLiteral("/dev/ttyS1");
    stCom.Remarks.clear();
    stCom.Baund = 9600;
    stCom.TransMode = 0;
    stCom.FrameSilence = 12;
    AppendComPort(stCom);

    NET_LINK_PARA_S stClient = NetLink(QStringLiteral("NET001"), 0, 2);
    stClient.DesIP = QStringLiteral("192.168.10.20");
    stClient.DesPortID = 1502;
    stClient.SessionKey = SESSION_KEY;
    stClient.LinkResetTime = 3600;
    stClient.LinkHoldTime = 120;
    stClient.Remarks = QStringLiteral("PLC cabinet");
    stClient.Tls = 1;
    stClient.TlsCA = QStringLiteral("/etc/korvant/pki/ca.pem");
    stClient.TlsCert = QStringLiteral("/etc/korvant/pki/\u5ba2\u6237\u7aef.pem");
    stClient.TlsKey = QStringLiteral("/etc/korvant/pki/client.key");
    stClient.TlsKeyPass = TLS_KEY_PASSWORD;
    stClient.TlsPin = QStringLiteral("ab:cd");
    SetNetLinkCfg(stClient);
    NET_LINK_PARA_S stServer = NetLink(QStringLiteral("NET002"), 1, 3);
    stServer.LocalIP = QStringLiteral("127.0.0.1");
    stServer.LocalPortID = 5020;
    stServer.cip = QStringLiteral("127.0.0");
    stServer.MaxAsynNum = 8;
    stServer.mintv = 20;
    stServer.MaxLinkNum = 4;
    stServer.Tls = 1;
    stServer.TlsCA = QStringLiteral("ca.pem");
    stServer.TlsCert = QStringLiteral("server.pem");
    stServer.TlsKey = QStringLiteral("server.key");
    // The text has its own separators and a percent escape for "=" inside it, so any decoding or
    // re-encoding on the way through a file would change it.
    stServer.TlsRoles = QStringLiteral("operator=rw;a%3Db=r");
    stServer.TlsNoRole = 1;
    SetNetLinkCfg(stServer);
    NET_LINK_PARA_S stUdp = NetLink(QStringLiteral("NET003"), 2, 0);
    stUdp.LocalPortID = 6000;
    stUdp.DesPortID = 6001;
    stUdp.CharType = 1;
    SetNetLinkCfg(stUdp);

    QList<quint32> lstMasters;
    AddDeviceCfgs({QStringLiteral("NET001")}, lstMasters, DEV_TYPE_MB_MASTER, 1, 2);
    QList<quint32> lstSlaves;
    AddDeviceCfgs({QStringLiteral("NET002"), QStringLiteral("ttyUSB0")}, lstSlaves, DEV_TYPE_MB_SLAVE, 7, 7);
    quint32 nHostID = 0;
    AddHostDeviceCfg(QStringLiteral("Host \u6570\u636e"), nHostID);

    DEVICE_PARA_S stMaster;
    // The device is read from the store, changed and written back. Only the first master and the
    // first slave are treated this way; the others stay as they were added.
    GetDeviceCfg(lstMasters.first(), stMaster);
    stMaster.AddrOffset = -1;
    stMaster.AddrUIMode = 1;
    stMaster.CRCByteOder = 0;
    stMaster.BlockBitOder = 1;
    stMaster.PackWay = 2;
    stMaster.BitGap = 16;
    stMaster.RegGap = 9;
    stMaster.OneReg10 = 1;
    stMaster.OneCoil0F = 1;
    stMaster.BathReadMode = 2;
    stMaster.mr_reg = 64;
    stMaster.mr_bit = 512;
    stMaster.p_invl = 30;
    stMaster.btime = 250;
    stMaster.GROUPS = QStringList{QStringLiteral("Main"), QStringLiteral("Aux")};
    stMaster.cGp = QStringLiteral("Aux");
    SetDeviceCfg(stMaster);

    DEVICE_PARA_S stSlave;
    GetDeviceCfg(lstSlaves.first(), stSlave);
    stSlave.BindMode = 2;
    // Uses a master's ID, so the masters have to be created before this point.
    stSlave.BindDeviceID = lstMasters.first();
    stSlave.BCast1 = 200;
    stSlave.BCast2 = 201;
    stSlave.IsBCDevice = 1;
    stSlave.UnmappedZero = 1;
    SetDeviceCfg(stSlave);

    const QList<quint32> lstAll = lstMasters + lstSlaves + QList<quint32>{nHostID};
    for (quint32 nDeviceID : lstAll) {
        QList<DEVICE_DATA_PARA_S> lstData = EveryFormatDataPoints();
        InsertDeviceDataCfgs(nDeviceID, lstData, 0);
    }
    SetDeviceSelfCmds(lstMasters.first(), {{1, 1, QStringLiteral("0300000002"), QStringLiteral("Read two"), 1000, 50},
                                           {0, 2, QStringLiteral("06000A0001"), QStringLiteral("Set one"), 5000, 0}});
    // As after reading a profile, every device has a command list.
    for (quint32 nDeviceID : lstAll.mid(1))
        SetDeviceSelfCmds(nDeviceID, {});

    MQTT_LINK_PARA_S stLink;
    // The link is added before its fields are set because the later calls address it by stLink.ID.
    AddMqttLinkCfg(stLink);
    stLink.clientid = QStringLiteral("korvant-01");
    stLink.host = QStringLiteral("broker.local");
    stLink.port = 1883;
    stLink.user = QStringLiteral("plant");
    stLink.psw = MQTT_PASSWORD;
    stLink.vsion = 2;
    stLink.snexpitvl = 600;
    stLink.shortlk = 1;
    stLink.ssl = 1;
    stLink.sslsv = 1;
    stLink.sslcv = 1;
    stLink.sslcap = QStringLiteral("/etc/ssl/ca.pem");
    stLink.ssllcp = QStringLiteral("/etc/ssl/client.pem");
    stLink.sslkp = QStringLiteral("/etc/ssl/client.key");
    SetMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    MQTT_SELF_FLAG_S stTag;
    AddMqttSelfFlag(stLink.ID, stPub.ID, stTag);
    stTag.Type = 1;
    stTag.Name = QStringLiteral("ts");
    stTag.Value = QStringLiteral("now");
    SetMqttSelfFlag(stLink.ID, stPub.ID, stTag);
    MQTT_LINK_PARA_S stStored;
    // The topic and its flag were added to the store by ID, so the local stLink knows nothing of
    // them. The link is read back to change the topic; storing stLink again instead would pass a
    // link without it.
    GetMqttLinkCfg(stLink.ID, stStored);
    MQTT_PUB_TOPIC_S &stStoredPub = stStored.TOPICPUB.first();
    stStoredPub.qos = 1;
    stStoredPub.zip = 1;
    stStoredPub.retain = 1;
    stStoredPub.format = 1;
    stStoredPub.DATAS = {{lstMasters.first(), 1}, {nHostID, 3}};
    SetMqttLinkCfg(stStored);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(stLink.ID, stSub);
    // The second link carries only a password and the third is left as added, so links with and
    // without a password stand side by side.
    MQTT_LINK_PARA_S stSecond;
    AddMqttLinkCfg(stSecond);
    stSecond.psw = MQTT_PASSWORD2;
    SetMqttLinkCfg(stSecond);
    MQTT_LINK_PARA_S stNoPassword;
    AddMqttLinkCfg(stNoPassword);

    AddCurveDataCfg({0, lstMasters.first(), 1, 0, QStringLiteral("#FF0000")});
    AddCurveDataCfg({1, lstMasters.first(), 1, 1, QStringLiteral("#8000FF00")});
    AddHisDataCfg(nHostID, 2);
    // Data ID 4 is selected before 1 for the same device, so a reader or writer that sorts the
    // history selection changes its order.
    AddHisDataCfg(lstMasters.first(), 4);
    AddHisDataCfg(lstMasters.first(), 1);

    SetAlarmTypeList({QStringLiteral("Process"), QStringLiteral("\u8bbe\u5907")});
    ALARM_PARA_S stAlarm;
    AddAlarmCfg(stAlarm);
    stAlarm.Name = QStringLiteral("High temperature");
    stAlarm.Type = QStringLiteral("Process");
    stAlarm.Level = 1;
    stAlarm.GenTime = 5;
    stAlarm.ClearTime = 10;
    stAlarm.Ralation12 = 1;
    stAlarm.Confirm = 1;
    stAlarm.Sound = 2;
    stAlarm.OUT = {{lstMasters.first(), 2}, {nHostID, 1}};
    // The two conditions take opposite forms: the first has its operands as text and the flag
    // after them false, the second has empty texts, the flag true and two pairs of device and data
    // ID.
    stAlarm.Condition1 = {true, lstMasters.first(), 1, 6, QStringLiteral("10"), QStringLiteral("90.5"),
                          QStringLiteral("0.5"), QStringLiteral("1"), false, 0, 0, 0, 0};
    stAlarm.Condition2 = {true, nHostID, 3, 1, QString(), QString(), QString(), QString(), true,
                          lstMasters.first(), 4, nHostID, 5};
    SetAlarmCfg(stAlarm.ID, stAlarm);
    ALARM_PARA_S stOther;
    AddAlarmCfg(stOther);

    PAGE_PARA_S stPage;
    stPage.Name = QStringLiteral("HOME");
    stPage.BackColor = QStringLiteral("#FF202020");
    stPage.width = 1920;
    stPage.hight = 1080;
    AddPageCfg(stPage);
    PAGE_PARA_S stSecondPage;
    stSecondPage.Name = QStringLiteral("Boiler");
    stSecondPage.BackColor = QStringLiteral("#FFFFFFFF");
    stSecondPage.width = 1280;
    stSecondPage.hight = 720;
    stSecondPage.PicPath = QStringLiteral("/srv/pictures/boiler.png");
    AddPageCfg(stSecondPage);
    CHIP_PARA_S stGauge;
    stGauge.lock = 1;
    stGauge.Type = 3;
    stGauge.Intvl = 5;
    stGauge.ExtroPara = QStringLiteral("min::0;max::100;");
    stGauge.DeviceData = {{lstMasters.first(), 1, QStringLiteral("color::#FF0000;")}};
    AddChipCfg(stGauge);
    CHIP_PARA_S stLamp;
    stLamp.Type = 12;
    stLamp.DeviceData = {{nHostID, 2, QString()}, {lstMasters.first(), 1, QString()}};
    AddChipCfg(stLamp);
    // Placement goes by ID, so pages and chips must already have been added. The lamp below gets a
    // negative coordinate to cover signed values.
    SetChipPlace(stPage.ID, {stGauge.ID, 10, 20, 300, 200});
    SetChipPlace(stPage.ID, {stLamp.ID, -5, 400, 64, 64});
    // The same chip placed on a second page, as a reference.
    SetChipPlace(stSecondPage.ID, {stGauge.ID, 0, 0, 150, 100});
}

} // namespace profilefixture

namespace profilefixture {

// A project of many devices with many data points and no secrets, so its
// file is the same in every run: the size the profile writer must handle.
inline void BuildLargeProject(int nDevices, int nPoints)
{
    ClearProjectCfg();
    SetNetLinkCfg(NetLink(QStringLiteral("NET001"), 0, 2));
    QList<quint32> lstIDs;
    // At most 255 masters are requested on the one channel. The loop below counts from the number
    // of IDs actually returned and fills up with host devices: if 300 are wanted and 255 come
    // back, it adds "Host 255" to "Host 299".
    AddDeviceCfgs({QStringLiteral("NET001")}, lstIDs, DEV_TYPE_MB_MASTER, 1, quint16(qMin(nDevices, 255)));
    for (int i = lstIDs.size(); i < nDevices; ++i) {
        quint32 nID = 0;
        AddHostDeviceCfg(QStringLiteral("Host %1").arg(i), nID);
        lstIDs.append(nID);
    }
    // qAsConst keeps the range loop from detaching, and so copying, the shared list.
    for (quint32 nDeviceID : qAsConst(lstIDs)) {
        QList<DEVICE_DATA_PARA_S> lstData;
        lstData.reserve(nPoints);
        for (int i = 0; i < nPoints; ++i) {
            DEVICE_DATA_PARA_S stData;
            // Blocks cycle through 0 to 3 and gains through 0.1 to 0.7, so the content varies but
            // depends only on the index.
            stData.BLOCK = quint16(i % 4);
            SetDataCfgDefaults(stData);
            stData.Name = QStringLiteral("Point %1 \u00b0C").arg(i);
            stData.Addr = quint16(i);
            stData.Gain = 0.1 * (i % 7 + 1);
            stData.Unit = QStringLiteral("kPa");
            stData.GROUPS = QStringList{QStringLiteral("Main")};
            lstData.append(stData);
        }
        InsertDeviceDataCfgs(nDeviceID, lstData, 0);
        SetDeviceSelfCmds(nDeviceID, {});
    }
    // first() needs a non-empty list, so nDevices must be at least 1. The data IDs 1 here and 2 in
    // the curve below are fixed numbers, not read back from the inserted points.
    AddHisDataCfg(lstIDs.first(), 1);
    PAGE_PARA_S stPage;
    stPage.Name = QStringLiteral("HOME");
    stPage.BackColor = QStringLiteral("#FFFFFFFF");
    stPage.width = 1920;
    stPage.hight = 1080;
    AddPageCfg(stPage);
    AddCurveDataCfg({0, lstIDs.first(), 2, 0, QStringLiteral("#FF0000")});
}

} // namespace profilefixture
