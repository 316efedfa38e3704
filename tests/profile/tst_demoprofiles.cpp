// The demo profiles shipped beside the program are made by the profile
// writer itself from the project built here. The test checks that the files
// in resources/profiles/ are exactly what the writer makes today and that
// they load; run it with KORVANT_WRITE_DEMO_PROFILES=1 to write them anew.

#include "profilefixture.h"

#include "app/msgtable.h"
#include "devcfg/simulrules.h"
#include "model/datastore.h"
#include "model/alarmstore.h"
#include "model/pagestore.h"
#include "model/profilefile.h"
#include "model/selectionstore.h"
#include "model/xmlbuffer.h"

#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>

using namespace profilefixture;

namespace {

// Port of the demo slave's TCP server on the loopback address.
constexpr quint16 DEMO_PORT = 5020;

struct DEMO_TEXTS_S
{
    QString strServerRemark;
    QString strClientRemark;
    QStringList lstGroups;        // registers, bits
    QStringList lstEnumNames;     // stop, run, fault
    QString strTitle;             // the dashboard's heading
    QStringList lstAlarms;        // temperature high, door open
};

// The demo master's device ID and the IDs of its points the dashboard, the
// alarms and the flow use (the rows of DEMO_POINTS, from 1).
constexpr quint32 DEMO_MASTER = 2;
enum : quint32 {
    POINT_TEMPERATURE = 1,
    POINT_PRESSURE = 2,
    POINT_LEVEL = 3,
    POINT_MODE = 8,
    POINT_AMBIENT = 10,
    POINT_PUMP = 11,
    POINT_VALVE = 12,
    POINT_DOOR = 13,
    POINT_FAN = 14,
};

// The flow file each demo profile names, beside it (tst_flowdata makes them).
const char *const DEMO_FLOW_FILES[] = {"cfg_demo.klcc", "cfg_demo_en.klcc"};

struct DEMO_POINT_S
{
    const char *szEnglish;
    const char *szChinese;
    quint16 nBlock, nAddr, nSize, nPrtc, nShow, nPointNum;
    const char *szUnit;
    quint16 nStategy;
    const char *szCoefA, *szCoefB, *szCoefC;
    const char *szPreset;
    int nGroup;
};

// One row per data point: the slave simulates it, the master polls it.
// Every strategy is one the strategy picker offers for its point. Mode,
// Valve and Fan keep what is written: a master's Write, the flow's valve
// command and the dashboard's fan switch.
const DEMO_POINT_S DEMO_POINTS[] = {
    {"Temperature", "\u6e29\u5ea6", 2, 0, 2, 2, 0, 2, "\u00b0C", 3, "20", "0.0166667", "25", "", 0},
    {"Pressure", "\u538b\u529b", 2, 2, 1, 1, 2, 0, "kPa", 1, "0", "1000", "0.05", "", 0},
    {"Level", "\u6db2\u4f4d", 2, 3, 1, 0, 2, 0, "mm", 3, "400", "0.0333333", "0", "", 0},
    {"Counter", "\u8ba1\u6570", 2, 4, 2, 1, 2, 0, "", 1, "0", "3600", "1", "", 0},
    {"Position", "\u4f4d\u7f6e", 2, 6, 2, 0, 2, 0, "\u00b5m", 3, "200000", "0.05", "0", "", 0},
    {"Flow", "\u6d41\u91cf", 2, 8, 4, 2, 0, 3, "m\u00b3/h", 0, "12.5", "0", "0", "", 0},
    {"Status word", "\u72b6\u6001\u5b57", 2, 12, 1, 1, 3, 0, "", 5, "0", "0", "0", "A5 5A 0F F0", 0},
    {"Mode", "\u6a21\u5f0f", 2, 13, 1, 1, 7, 0, "", 0, "", "0", "0", "", 0},
    {"Tag", "\u6807\u7b7e", 2, 14, 4, 3, 5, 0, "", 0, "Korvant!", "0", "0", "", 0},
    {"Ambient", "\u73af\u5883\u6e29\u5ea6", 3, 0, 2, 2, 0, 1, "\u00b0C", 3, "6", "0.1", "18", "", 0},
    {"Pump", "\u6cf5", 0, 0, 1, 4, 1, 0, "", 4, "1", "0.0027778", "0", "", 1},
    {"Valve", "\u9600\u95e8", 0, 1, 1, 4, 1, 0, "", 0, "0", "0", "0", "", 1},
    {"Door open", "\u95e8\u5f00", 1, 0, 1, 4, 1, 0, "", 4, "0", "0.0125", "1", "", 1},
    {"Fan", "\u98ce\u6247", 0, 2, 1, 4, 1, 0, "", 0, "0", "0", "0", "", 1},
};

QList<DEVICE_DATA_PARA_S> DemoDataPoints(bool bEnglish, const DEMO_TEXTS_S &stTexts, bool bSimulate)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    for (const DEMO_POINT_S &stPoint : DEMO_POINTS) {
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = stPoint.nBlock;
        SetDataCfgDefaults(stData);
        stData.Name = QString::fromUtf8(bEnglish ? stPoint.szEnglish : stPoint.szChinese);
        stData.Addr = stPoint.nAddr;
        stData.Size = stPoint.nSize;
        stData.BitNum = stPoint.nBlock < 2 ? 1 : quint16(stPoint.nSize * 16);
        stData.PrtcTYPE = stPoint.nPrtc;
        stData.ShowType = stPoint.nShow;
        stData.PointNum = stPoint.nPointNum;
        // Modbus order, so any master reads the demo slave's values as shown.
        stData.WordOder = 0;
        stData.Unit = QString::fromUtf8(stPoint.szUnit);
        stData.Range = QStringLiteral("--");
        stData.CmdValue = QStringLiteral("--");
        stData.GROUPS = QStringList{stTexts.lstGroups.at(stPoint.nGroup)};
        if (stPoint.nShow == SHOW_TYPE_ENUM) {
            for (int i = 0; i < stTexts.lstEnumNames.size(); ++i)
                stData.ENUMS.append({i, stTexts.lstEnumNames.at(i), 0});
        }
        if (bSimulate) {
            DATA_SIMUL_PARA_S &stSim = stData.VALUE;
            stSim.Stategy = stPoint.nStategy;
            stSim.Coef_a = QString::fromUtf8(stPoint.szCoefA);
            stSim.Coef_b = QString::fromUtf8(stPoint.szCoefB);
            stSim.Coef_c = QString::fromUtf8(stPoint.szCoefC);
            stSim.XInvl = 500;
            stSim.datarry = QString::fromUtf8(stPoint.szPreset).split(QLatin1Char(' '));
            if (stPoint.nStategy == SIMUL_PRESET)
                stSim.XInvl = 3000;
            // The two halves of a square wave last as long as each other.
            if (stPoint.nStategy == SIMUL_SQUARE)
                stSim.Coef_d = stSim.Coef_b;
            // A fixed enumeration holds one of its labels: the second ("Run").
            if (stPoint.nShow == SHOW_TYPE_ENUM && stPoint.nStategy == SIMUL_FIXED)
                stSim.Coef_a = stTexts.lstEnumNames.at(1);
            if (stPoint.nPrtc == PRTC_TYPE_FLOAT && stPoint.nStategy == SIMUL_FIXED) {
                stSim.MinRadom = -0.5;
                stSim.MaxRadom = 0.5;
            }
        }
        lstData.append(stData);
    }
    return lstData;
}

ALARM_CONDITION_S MasterCondition(quint32 nDataID, quint32 nType, const QString &strThreshold)
{
    ALARM_CONDITION_S stCondition;
    InitAlarmCondition(stCondition);
    stCondition.isValid = true;
    stCondition.DeviceID = DEMO_MASTER;
    stCondition.DataID = nDataID;
    stCondition.Type = nType;
    stCondition.Th1 = strThreshold;
    stCondition.Rd1 = QStringLiteral("0");
    return stCondition;
}

// Two alarms the master's values raise and clear again as the slave's
// simulation runs, confirmed by themselves and silent: the alarm page and
// the dashboard's alarm list show them within a minute of the first start.
void AddDemoAlarms(const DEMO_TEXTS_S &stTexts)
{
    const struct
    {
        quint32 nLevel;
        ALARM_CONDITION_S stCondition;
    } arrAlarms[] = {
        {1, MasterCondition(POINT_TEMPERATURE, 0, QStringLiteral("30"))},   // ? > T
        {2, MasterCondition(POINT_DOOR, 2, QStringLiteral("1"))},           // ? = T
    };
    for (int i = 0; i < int(std::size(arrAlarms)); ++i) {
        ALARM_PARA_S stAlarm;
        QVERIFY(AddAlarmCfg(stAlarm));
        stAlarm.Name = stTexts.lstAlarms.at(i);
        stAlarm.Level = arrAlarms[i].nLevel;
        stAlarm.Condition1 = arrAlarms[i].stCondition;
        SetAlarmCfg(stAlarm.ID, stAlarm);
    }
}

// The home page: the master's values on gauges, a bar, a thermometer and a
// trend, the valve the flow drives and the pump on lamps, the fan on a
// switch that writes it, the mode as a tag and the alarms as a list.
void AddDemoDashboard(const DEMO_TEXTS_S &stTexts)
{
    PAGE_PARA_S stHome;
    stHome.Name = QStringLiteral("HOME");
    stHome.width = 1920;
    stHome.hight = 1080;
    stHome.BackColor = QStringLiteral("#FFFFFFFF");
    const struct
    {
        qint32 nType;
        QRect objPlace;
        QList<quint32> lstPoints;
        QString strPara;
    } arrChips[] = {
        {18, QRect(20, 15, 560, 45), {}, QStringLiteral("text::%1;fsize::24;").arg(stTexts.strTitle)},
        {6, QRect(20, 70, 220, 220), {POINT_TEMPERATURE}, QStringLiteral("uint::\u00b0C;preci::1;max::40;min::10;")},
        {7, QRect(250, 70, 220, 220), {POINT_PRESSURE}, QStringLiteral("uint::kPa;max::1000;min::0;")},
        {13, QRect(480, 70, 100, 280), {POINT_AMBIENT}, QStringLiteral("max::30;min::0;preci::1;")},
        {28, QRect(20, 300, 450, 50), {POINT_LEVEL}, QStringLiteral("max::200;min::-200;alr::150;")},
        {24, QRect(20, 360, 140, 50), {POINT_VALVE}, QStringLiteral("tagshow::ON;openC::#FF2E8B57;")},
        {24, QRect(170, 360, 140, 50), {POINT_PUMP}, QStringLiteral("tagshow::ON;openC::#FF2E8B57;")},
        {11, QRect(320, 360, 120, 50), {POINT_FAN}, QStringLiteral("openV::1;closeV::0;ro::ON;")},
        {15, QRect(450, 360, 130, 50), {POINT_MODE}, QStringLiteral("fsize::16;")},
        {1, QRect(600, 15, 560, 335), {POINT_TEMPERATURE, POINT_AMBIENT},
         QStringLiteral("cvcolor1::#FFE74C3C;cvcolor2::#FF2980B9;period::2;")},
        {20, QRect(20, 420, 1140, 150), {}, QString()},
    };
    for (const auto &stChipRow : arrChips) {
        CHIP_PARA_S stChip;
        stChip.Type = stChipRow.nType;
        stChip.Intvl = 5;
        stChip.ExtroPara = stChipRow.strPara;
        for (quint32 nDataID : stChipRow.lstPoints)
            stChip.DeviceData.append({DEMO_MASTER, nDataID, QString()});
        QVERIFY(AddChipCfg(stChip));
        const QRect &objPlace = stChipRow.objPlace;
        stHome.CHIPV.append({stChip.ID, objPlace.x(), objPlace.y(), objPlace.width(), objPlace.height()});
    }
    QVERIFY(AddPageCfg(stHome));
}

// A simulated slave on a TCP server channel and a master that polls it
// cyclically through a TCP client channel, both on the loopback address,
// with a dashboard, two alarms and a flow.
void BuildDemoProject(bool bEnglish)
{
    const DEMO_TEXTS_S stTexts = bEnglish
        ? DEMO_TEXTS_S{QStringLiteral("Demo slave (TCP server)"), QStringLiteral("Demo master (TCP client)"),
                       {QStringLiteral("Registers"), QStringLiteral("Bits")},
                       {QStringLiteral("Stop"), QStringLiteral("Run"), QStringLiteral("Fault")},
                       QStringLiteral("Demo plant: the master's values"),
                       {QStringLiteral("Temperature high"), QStringLiteral("Door open")}}
        : DEMO_TEXTS_S{QStringLiteral("\u6f14\u793a\u4ece\u7ad9\uff08TCP\u670d\u52a1\u5668\uff09"),
                       QStringLiteral("\u6f14\u793a\u4e3b\u7ad9\uff08TCP\u5ba2\u6237\u7aef\uff09"),
                       {QStringLiteral("\u5bc4\u5b58\u5668"), QStringLiteral("\u4f4d")},
                       {QStringLiteral("\u505c\u6b62"), QStringLiteral("\u8fd0\u884c"), QStringLiteral("\u6545\u969c")},
                       QStringLiteral("\u6f14\u793a\u73b0\u573a\uff1a\u4e3b\u7ad9\u8bfb\u5230\u7684\u6570\u503c"),
                       {QStringLiteral("\u6e29\u5ea6\u8fc7\u9ad8"), QStringLiteral("\u95e8\u5f00")}};
    ClearProjectCfg();

    NET_LINK_PARA_S stServer;
    GetNetLinkCfg(QStringLiteral("NET001"), stServer);
    stServer.LinkMode = 1;
    stServer.TransMode = 2;
    stServer.LocalIP = QStringLiteral("127.0.0.1");
    stServer.LocalPortID = DEMO_PORT;
    stServer.cip = QStringLiteral("--");
    stServer.Remarks = stTexts.strServerRemark;
    SetNetLinkCfg(stServer);
    NET_LINK_PARA_S stClient;
    GetNetLinkCfg(QStringLiteral("NET002"), stClient);
    stClient.LinkMode = 0;
    stClient.TransMode = 2;
    stClient.DesIP = QStringLiteral("127.0.0.1");
    stClient.DesPortID = DEMO_PORT;
    stClient.cip = QStringLiteral("--");
    stClient.Remarks = stTexts.strClientRemark;
    SetNetLinkCfg(stClient);

    QList<quint32> lstSlave;
    AddDeviceCfgs({QStringLiteral("NET001")}, lstSlave, DEV_TYPE_MB_SLAVE, 1, 1);
    QList<quint32> lstMaster;
    AddDeviceCfgs({QStringLiteral("NET002")}, lstMaster, DEV_TYPE_MB_MASTER, 1, 1);
    for (quint32 nDeviceID : {lstSlave.first(), lstMaster.first()}) {
        DEVICE_PARA_S stDevice;
        GetDeviceCfg(nDeviceID, stDevice);
        stDevice.GROUPS = stTexts.lstGroups;
        if (stDevice.DeviceType == DEV_TYPE_MB_MASTER) {
            stDevice.BathReadMode = 2;
            stDevice.p_invl = 1;
        }
        SetDeviceCfg(stDevice);
        QList<DEVICE_DATA_PARA_S> lstData =
            DemoDataPoints(bEnglish, stTexts, stDevice.DeviceType == DEV_TYPE_MB_SLAVE);
        InsertDeviceDataCfgs(nDeviceID, lstData, 0);
        SetDeviceSelfCmds(nDeviceID, {});
    }

    AddDemoAlarms(stTexts);
    AddDemoDashboard(stTexts);
    SetFlowFilePath(QString::fromLatin1(DEMO_FLOW_FILES[bEnglish ? 1 : 0]));
}

QString ShippedPath(bool bEnglish)
{
    return qEnvironmentVariable("KORVANT_SOURCE_DIR") + QStringLiteral("/resources/profiles/")
        + (bEnglish ? QStringLiteral("cfg_demo_en.kel") : QStringLiteral("cfg_demo.kel"));
}

} // namespace

class TestDemoProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedDemoIsWhatTheWriterMakes_data();
    void shippedDemoIsWhatTheWriterMakes();
    void demoProfileIsFoundBesideTheProgram_data();
    void demoProfileIsFoundBesideTheProgram();

private:
    QTemporaryDir m_objKeys;
};

void TestDemoProfiles::initTestCase()
{
    QVERIFY(m_objKeys.isValid());
    UseKeyFolder(m_objKeys.path());
    QVERIFY(!qEnvironmentVariable("KORVANT_SOURCE_DIR").isEmpty());
}

void TestDemoProfiles::shippedDemoIsWhatTheWriterMakes_data()
{
    QTest::addColumn<bool>("bEnglish");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void TestDemoProfiles::shippedDemoIsWhatTheWriterMakes()
{
    QFETCH(bool, bEnglish);
    BuildDemoProject(bEnglish);
    CXMLBuffer objBuffer;
    WriteProfile(&objBuffer);
    const QString strShipped = ShippedPath(bEnglish);
    if (qEnvironmentVariableIsSet("KORVANT_WRITE_DEMO_PROFILES"))
        QVERIFY(SaveProfileToFile(strShipped));

    QCOMPARE(ReadAll(strShipped), objBuffer.Data());
    QCOMPARE(XmlLintErrors(strShipped), QString());
    // Nothing sealed: another user must be able to open the demo.
    QVERIFY(objBuffer.Data().contains("SessionKeyp=\"\""));
    QVERIFY(!objBuffer.Data().contains("<LINK"));

    QCOMPARE(ImportProfile(strShipped), QStringLiteral("OK"));
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    QCOMPARE(lstDevices.size(), 2);
    QCOMPARE(lstDevices.at(0).DeviceType, quint32(DEV_TYPE_MB_SLAVE));
    QCOMPARE(lstDevices.at(1).DeviceType, quint32(DEV_TYPE_MB_MASTER));
    QCOMPARE(lstDevices.at(1).BathReadMode, quint16(2));
    NET_LINK_PARA_S stServer;
    GetNetLinkCfg(lstDevices.at(0).PORTS.first(), stServer);
    NET_LINK_PARA_S stClient;
    GetNetLinkCfg(lstDevices.at(1).PORTS.first(), stClient);
    QCOMPARE(stServer.LinkMode, quint16(1));
    QCOMPARE(stClient.LinkMode, quint16(0));
    QCOMPARE(stClient.DesIP, QStringLiteral("127.0.0.1"));
    QCOMPARE(stClient.DesPortID, stServer.LocalPortID);

    // Every simulated point has a strategy the strategy picker offers for it,
    // and a fixed enumeration holds one of its labels.
    QList<DEVICE_DATA_PARA_S> lstSlavePoints;
    QVERIFY(GetDeviceDataCfgs(lstDevices.at(0).ID, lstSlavePoints));
    for (const DEVICE_DATA_PARA_S &stPoint : qAsConst(lstSlavePoints)) {
        QVERIFY2(!GetDisabledStrategies(stPoint.ShowType).contains(stPoint.VALUE.Stategy), qPrintable(stPoint.Name));
        if (stPoint.ShowType == SHOW_TYPE_ENUM && stPoint.VALUE.Stategy == SIMUL_FIXED)
            QVERIFY2(std::any_of(stPoint.ENUMS.cbegin(), stPoint.ENUMS.cend(),
                                 [&](const DATA_ENUM_ITEM_S &stItem) { return stItem.Name == stPoint.VALUE.Coef_a; }),
                     qPrintable(stPoint.Name));
    }
}

void TestDemoProfiles::demoProfileIsFoundBesideTheProgram_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("Chinese") << 0;
    QTest::newRow("English") << 1;
}

void TestDemoProfiles::demoProfileIsFoundBesideTheProgram()
{
    QFETCH(int, nLanguage);
    g_stSysPara.Language = nLanguage;
    // The default ConfigFile is the program folder and the name of message 763.
    const QString strBeside = qEnvironmentVariable("KORVANT_TEST_BIN_DIR") + QLatin1Char('/') + GetMsgText(763);
    QCOMPARE(ReadAll(strBeside), ReadAll(ShippedPath(nLanguage == 1)));
}

QTEST_GUILESS_MAIN(TestDemoProfiles)
#include "tst_demoprofiles.moc"
