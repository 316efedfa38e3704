/*
 * Imports small hand-written profiles and checks what the model holds afterwards: defaults,
 * clamps, ID assignment and duplicate handling. A test passes XML sections to Import, which wraps
 * them in a document, writes it to a temporary file and runs ImportProfile on it; the result is
 * then read back through the model's getters. The table-driven test reads one value per row
 * through FieldText, which turns a named field into text, while the other tests compare structures
 * directly. The configuration is shared by the whole process, so init clears it before a test or
 * row runs.
 */
#include "profilefixture.h"

#include "model/profilefile.h"
#include "model/storecontainers.h"
#include "model/xmlbuffer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace profilefixture;

namespace {

// Adds the XML declaration and the Korvant root element, so a test spells out just the sections it
// is about.
QString Profile(const QString &strSections)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Korvant>") + strSections + QStringLiteral("</Korvant>\n");
}

// Returns the device list by value, so a test can go on using it whatever it does to the
// configuration next.
QList<DEVICE_PARA_S> Devices()
{
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    return lstDevices;
}

QList<DEVICE_DATA_PARA_S> DataOf(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);
    return lstData;
}

// Seventeen significant digits tell any two doubles apart, so comparing the text is as strict as
// comparing the values. The price is that 0.1 prints as 0.10000000000000001, and expected texts
// must be written that way.
QString Num(double fValue)
{
    return QString::number(fValue, 'g', 17);
}

// The field of the first device, its first data point or its first network
// channel that a case names, as text.
QString FieldText(const QString &strField)
{
    const QList<DEVICE_PARA_S> lstDevices = Devices();
    // QList::value(0) yields a default-constructed element when the list is empty, so a profile
    // with nothing but channels gets this far without an out-of-range access.
    const DEVICE_PARA_S stDev = lstDevices.value(0);
    const DEVICE_DATA_PARA_S stData = DataOf(stDev.ID).value(0);
    NET_LINK_PARA_S stNet;
    COM_PORT_PARA_S stCom;
    {
        // The channel lists are read under their mutex, and the first entries are copied out, so
        // the lock can be dropped before any field is formatted.
        QMutexLocker objLock(&PortCfgMutex());
        stNet = GetNetLinkCfgs().value(0);
        stCom = GetComPortCfgs().value(0);
    }
    QList<SELF_CMD_PARA_S> lstCmds;
    GetDeviceSelfCmds(stDev.ID, lstCmds);
    const SELF_CMD_PARA_S stCmd = lstCmds.value(0);

    // Maps a field name to a function that formats it. The lambdas capture the locals above by
    // reference, which holds because one of them is called before this function returns; the table
    // must not outlive the call. A new case field needs an entry here.
    const QHash<QString, std::function<QString()>> hashFields = {
        {"dev.ID", [&] { return QString::number(stDev.ID); }},
        {"dev.Addr", [&] { return QString::number(stDev.Addr); }},
        {"dev.mr_reg", [&] { return QString::number(stDev.mr_reg); }},
        {"dev.mr_bit", [&] { return QString::number(stDev.mr_bit); }},
        {"dev.p_invl", [&] { return QString::number(stDev.p_invl); }},
        {"dev.btime", [&] { return QString::number(stDev.btime); }},
        {"dev.CRCByteOder", [&] { return QString::number(stDev.CRCByteOder); }},
        {"dev.AddrOffset", [&] { return QString::number(stDev.AddrOffset); }},
        {"dev.BindDeviceID", [&] { return QString::number(stDev.BindDeviceID); }},
        {"dev.PORTS", [&] { return stDev.PORTS.join('|'); }},
        {"dev.GROUPS", [&] { return stDev.GROUPS.join('|'); }},
        {"data.count", [&] { return QString::number(DataOf(stDev.ID).size()); }},
        {"data.ID", [&] { return QString::number(stData.ID); }},
        {"data.IsBRead", [&] { return QString::number(stData.IsBRead); }},
        {"data.Addr", [&] { return QString::number(stData.Addr); }},
        {"data.Size", [&] { return QString::number(stData.Size); }},
        {"data.BitNum", [&] { return QString::number(stData.BitNum); }},
        {"data.Time", [&] { return QString::number(stData.Time); }},
        {"data.ResendCount", [&] { return QString::number(stData.ResendCount); }},
        {"data.IntervalTime", [&] { return QString::number(stData.IntervalTime); }},
        {"data.Gain", [&] { return Num(stData.Gain); }},
        {"data.Offset", [&] { return Num(stData.Offset); }},
        {"data.XInvl", [&] { return QString::number(stData.VALUE.XInvl); }},
        {"data.Coefs", [&] {
             const DATA_SIMUL_PARA_S &v = stData.VALUE;
             return QStringList{v.Coef_a, v.Coef_b, v.Coef_c, v.Coef_d, v.Coef_e}.join('|');
         }},
        {"data.datarry", [&] { return QString::number(stData.VALUE.datarry.size()) + ':' + stData.VALUE.datarry.join('|'); }},
        {"data.MaxValue", [&] { return Num(stData.VALUE.MaxValue); }},
        {"data.ENUMS", [&] {
             QStringList lstItems;
             for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS)
                 lstItems.append(QString("%1=%2/%3").arg(stItem.Value).arg(stItem.Name).arg(stItem.nMsgID));
             return lstItems.join('|');
         }},
        {"data.GROUPS", [&] { return stData.GROUPS.join('|'); }},
        {"cmd.ID", [&] { return QString::number(stCmd.ID); }},
        {"cmd.timeout", [&] { return QString::number(stCmd.timeout); }},
        {"cmds", [&] {
             QStringList lstIDs;
             for (const SELF_CMD_PARA_S &st : lstCmds)
                 lstIDs.append(QString::number(st.ID));
             return lstIDs.join('|');
         }},
        {"net.defaults", [&] {
             // Joins several values in a fixed order, so one row can check a whole set of
             // defaults. The expected text must list them in this same order.
             return QStringList{QString::number(stNet.LocalPortID), QString::number(stNet.DesPortID),
                                QString::number(stNet.LinkHoldTime), QString::number(stNet.MaxAsynNum),
                                QString::number(stNet.mintv), stNet.SessionKey}.join('|');
         }},
        {"net.LocalPortID", [&] { return QString::number(stNet.LocalPortID); }},
        {"net.MaxLinkNum", [&] { return QString::number(stNet.MaxLinkNum); }},
        {"com.defaults", [&] {
             return QStringList{QString::number(stCom.Baund), QString::number(stCom.BreakTime),
                                QString::number(stCom.bPresent)}.join('|');
         }},
        {"com.Baund", [&] { return QString::number(stCom.Baund); }},
    };
    const auto it = hashFields.constFind(strField);
    // An unknown name comes back as a text that matches no expected value, so a typo in a row
    // fails and shows the name at fault.
    return it == hashFields.constEnd() ? QStringLiteral("unknown field ") + strField : it.value()();
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, init and the _data slot, which
// supplies rows to the test of the same name.
class TestProfileValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void valuesAreReadWithDefaultsAndClamps_data();
    void valuesAreReadWithDefaultsAndClamps();
    void devicesWithoutIdTakeTheNextFreeId();
    void duplicateDeviceIdsGetTheirOwnDevice();
    void deviceWithoutCommandListWritesOneAfterReading();
    void alarmsFollowTheirReadingRules();
    void selectionsFollowTheirReadingRules();
    void readChipsKeepTheirLockAndPlacements();

private:
    // Both folders are deleted with the test object. The keys have their own folder, apart from
    // the profiles that tests write.
    QTemporaryDir m_objKeys;
    QTemporaryDir m_objDir;
    // Returns "OK" when the import succeeds and otherwise a text saying what failed, so callers
    // compare it with "OK" and see the reason in the test output.
    QString Import(const QString &strSections);
};

void TestProfileValues::initTestCase()
{
    QVERIFY(m_objKeys.isValid());
    // Has to happen before the first import, so that no test works with the key folder of the user
    // running it.
    UseKeyFolder(m_objKeys.path());
}

void TestProfileValues::init()
{
    // Qt Test calls init before each row as well as each test function, so values from one row
    // cannot satisfy the next.
    ClearProjectCfg();
}

QString TestProfileValues::Import(const QString &strSections)
{
    // The same file name is used for each import, so a later profile takes the place of the
    // earlier one on disk.
    const QString strPath = m_objDir.filePath("values.kel");
    if (!WriteAll(strPath, Profile(strSections).toUtf8()))
        return QStringLiteral("cannot write test file");
    return ImportProfile(strPath);
}

void TestProfileValues::valuesAreReadWithDefaultsAndClamps_data()
{
    QTest::addColumn<QString>("strSections");
    QTest::addColumn<QString>("strField");
    QTest::addColumn<QString>("strExpected");

    // Builds a single device with ID 5 from attributes and child elements. The ID is already
    // written here, so rows must not pass another one: a repeated attribute is not well-formed
    // XML.
    const auto dev = [](const QString &strAttrs, const QString &strChildren = QString()) {
        return QStringLiteral("<DEVICE_LIST><DEVICE ID=\"5\" ") + strAttrs + '>' + strChildren
            + QStringLiteral("</DEVICE></DEVICE_LIST>");
    };
    // Puts data points inside that same device; FieldText then looks at the first of them.
    const auto data = [&](const QString &strData) {
        return dev(QString(), QStringLiteral("<DATA_LIST>") + strData + QStringLiteral("</DATA_LIST>"));
    };

    QTest::newRow("unit above 255") << dev("Addr=\"300\"") << "dev.Addr" << "255";
    // The cut to 16 bits comes first: 65536 becomes 0, which needs no clamp. Clamping first would
    // give 255.
    QTest::newRow("unit cut to 16 bits before the clamp") << dev("Addr=\"65536\"") << "dev.Addr" << "0";
    // 65791 is 65536 + 255, so the cut leaves exactly 255, the upper limit.
    QTest::newRow("unit 65791 is 255 after the cut") << dev("Addr=\"65791\"") << "dev.Addr" << "255";
    QTest::newRow("negative unsigned reads 0") << dev("Addr=\"-5\"") << "dev.Addr" << "0";
    QTest::newRow("hex unit") << dev("Addr=\"0x1F\"") << "dev.Addr" << "31";
    QTest::newRow("leading blanks") << dev("Addr=\"  12\"") << "dev.Addr" << "12";
    QTest::newRow("no number reads 0") << dev("Addr=\"twelve\"") << "dev.Addr" << "0";
    // A number too large for 32 bits stops at 4294967295 and does not wrap around.
    QTest::newRow("overflow is the largest value") << dev("BindDeviceID=\"99999999999\"") << "dev.BindDeviceID" << "4294967295";
    QTest::newRow("mr_reg 0 clamps to 1") << dev("mr_reg=\"0\"") << "dev.mr_reg" << "1";
    QTest::newRow("mr_reg absent") << dev("") << "dev.mr_reg" << "125";
    QTest::newRow("mr_bit absent") << dev("") << "dev.mr_bit" << "2000";
    // 4294967296 is one more than 32 bits can hold. It is read as the largest value and then
    // clamped to 2000; wrapping would have made it 0.
    QTest::newRow("mr_bit overflow") << dev("mr_bit=\"4294967296\"") << "dev.mr_bit" << "2000";
    QTest::newRow("p_invl above 36000") << dev("p_invl=\"99999\"") << "dev.p_invl" << "36000";
    QTest::newRow("btime above 10000") << dev("btime=\"10001\"") << "dev.btime" << "10000";
    QTest::newRow("CRC order absent") << dev("") << "dev.CRCByteOder" << "1";
    // An attribute that is present but empty counts as written and reads 0; the default of 1
    // applies just when the attribute is absent, as in the row above.
    QTest::newRow("empty CRC order reads 0") << dev("CRCByteOder=\"\"") << "dev.CRCByteOder" << "0";
    QTest::newRow("negative address offset") << dev("AddrOffset=\"-3\"") << "dev.AddrOffset" << "-3";
    // The offset is a signed 16-bit value: 40000 - 65536 = -25536.
    QTest::newRow("address offset keeps 16 bits") << dev("AddrOffset=\"40000\"") << "dev.AddrOffset" << "-25536";
    QTest::newRow("PortName is the channel") << dev("PortName=\" COM3 \"") << "dev.PORTS" << "COM3";
    QTest::newRow("PORTS replaces PortName") << dev("PortName=\"COM3\"", "<PORTS><port Name=\"COM4\"/></PORTS>") << "dev.PORTS" << "COM4";
    // A PORTS list holding nothing but blank names does not replace PortName, so the device keeps
    // its channel.
    QTest::newRow("blank port names are skipped") << dev("PortName=\"COM3\"", "<PORTS><port Name=\" \"/></PORTS>") << "dev.PORTS" << "COM3";
    // Unlike PortName, names in PORTS keep their leading blank. An element without a Name
    // attribute supplies its tag as the name, here COM7.
    QTest::newRow("port names as written") << dev("", "<PORTS><port Name=\" NET001\"/><COM7/></PORTS>") << "dev.PORTS" << " NET001|COM7";
    // Device type 4 ignores the channels written in the profile and is put on HOST.
    QTest::newRow("host is always on HOST") << dev("DeviceType=\"4\"", "<PORTS><port Name=\"COM4\"/></PORTS>") << "dev.PORTS" << "HOST";
    // Names are trimmed before they are compared, so " Main " and "Main" are one group; empty
    // names are dropped and the order is kept.
    QTest::newRow("device groups trimmed, unique") << dev("", "<GROUPS><group Name=\" Main \"/><group Name=\"Main\"/><group Name=\"\"/><group Name=\"B\"/></GROUPS>") << "dev.GROUPS" << "Main|B";
    QTest::newRow("no DATA_LIST, no data points") << dev("") << "data.count" << "0";

    QTest::newRow("data ID absent is the row plus one") << data("<DATA/><DATA/>") << "data.ID" << "1";
    QTest::newRow("data defaults: IsBRead") << data("<DATA/>") << "data.IsBRead" << "1";
    QTest::newRow("data defaults: BitNum") << data("<DATA/>") << "data.BitNum" << "0";
    QTest::newRow("data defaults: Time") << data("<DATA/>") << "data.Time" << "2000";
    QTest::newRow("data defaults: XInvl") << data("<DATA/>") << "data.XInvl" << "1000";
    QTest::newRow("data defaults: coefficients") << data("<DATA/>") << "data.Coefs" << "0|0|0|0|0";
    // An absent preset set is one empty part, not an empty list, hence the count of 1 with nothing
    // after the colon.
    QTest::newRow("data defaults: preset set") << data("<DATA/>") << "data.datarry" << "1:";
    // Without a BitNum the value is worked out from the size, at 16 bits a register: 2 * 16 = 32.
    QTest::newRow("BitNum follows Size") << data("<DATA BLOCK=\"2\" Size=\"2\"/>") << "data.BitNum" << "32";
    QTest::newRow("BitNum as written") << data("<DATA BLOCK=\"2\" Size=\"2\" BitNum=\"3\"/>") << "data.BitNum" << "3";
    // 70000 - 65536 = 4464: the address wraps at 16 bits and is not held at an upper limit.
    QTest::newRow("register address cut to 16 bits") << data("<DATA Addr=\"70000\"/>") << "data.Addr" << "4464";
    // 99999 is cut to 34463 first and then held to 123, the bound for BLOCK 2. The next row shows
    // the cut alone: 65538 becomes 2, which is within the bound.
    QTest::newRow("Size cut to 16 bits, then holding registers' bound") << data("<DATA BLOCK=\"2\" Size=\"99999\"/>") << "data.Size" << "123";
    QTest::newRow("Size 65538 is 2 after the cut") << data("<DATA BLOCK=\"2\" Size=\"65538\"/>") << "data.Size" << "2";
    QTest::newRow("input registers' bound") << data("<DATA BLOCK=\"3\" Size=\"126\"/>") << "data.Size" << "125";
    QTest::newRow("largest input point") << data("<DATA BLOCK=\"3\" Size=\"125\"/>") << "data.Size" << "125";
    QTest::newRow("a coil is one bit") << data("<DATA BLOCK=\"0\" Size=\"8\"/>") << "data.Size" << "1";
    QTest::newRow("a discrete input is one bit") << data("<DATA BLOCK=\"1\" Size=\"99999\"/>") << "data.Size" << "1";
    // The bound works from above only; a size of 0 is not raised to 1.
    QTest::newRow("Size 0 stays") << data("<DATA BLOCK=\"2\" Size=\"0\"/>") << "data.Size" << "0";
    // The size must be bounded before BitNum is derived: 123 * 16 = 1968, whereas the merely cut
    // size of 34463 would give 551408.
    QTest::newRow("BitNum follows the bounded Size") << data("<DATA BLOCK=\"2\" Size=\"99999\"/>") << "data.BitNum" << "1968";
    QTest::newRow("time-out below 50") << data("<DATA><TIMEOUT Time=\"10\"/></DATA>") << "data.Time" << "50";
    QTest::newRow("time-out above 60000") << data("<DATA><TIMEOUT Time=\"70000\"/></DATA>") << "data.Time" << "60000";
    // An empty Time reads 0 and is raised to the minimum of 50, while an absent one gets the
    // default of 2000.
    QTest::newRow("empty time-out clamps to 50") << data("<DATA><TIMEOUT Time=\"\"/></DATA>") << "data.Time" << "50";
    QTest::newRow("resend count") << data("<DATA><TIMEOUT ResendCount=\"3\"/></DATA>") << "data.ResendCount" << "3";
    QTest::newRow("interval above 10000") << data("<DATA IntervalTime=\"20000\"/>") << "data.IntervalTime" << "10000";
    QTest::newRow("gain") << data("<DATA Gain=\"0.10000000000000001\"/>") << "data.Gain" << "0.10000000000000001";
    QTest::newRow("gain with exponent") << data("<DATA Gain=\" 2.5e-3\"/>") << "data.Gain" << "0.0025000000000000001";
    // Reading stops at the first character that cannot belong to the number, so "1,5" gives 1
    // whatever the decimal sign of the user's locale.
    QTest::newRow("gain with a decimal comma") << data("<DATA Gain=\"1,5\"/>") << "data.Gain" << "1";
    QTest::newRow("gain without a number") << data("<DATA Gain=\"abc\"/>") << "data.Gain" << "0";
    QTest::newRow("negative offset") << data("<DATA Offset=\"-273.15\"/>") << "data.Offset" << "-273.14999999999998";
    QTest::newRow("simulation limit") << data("<DATA><VALUE MaxValue=\"1e300\"/></DATA>") << "data.MaxValue" << "1.0000000000000001e+300";
    // The text is split at each single blank and empty parts are kept: "1  2 " gives "1", "", "2"
    // and "", four parts in all.
    QTest::newRow("preset set keeps empty parts") << data("<DATA><VALUE datarry=\"1  2 \"/></DATA>") << "data.datarry" << "4:1||2|";
    // Labels are not merged by value: both entries for -2 stay, in document order. An element
    // without attributes becomes value 0 with an empty name.
    QTest::newRow("labels read with message 0") << data("<DATA><ENUMS><enum Value=\"-2\" Name=\"Low\"/><enum/><enum Value=\"-2\" Name=\"Again\"/></ENUMS></DATA>") << "data.ENUMS" << "-2=Low/0|0=/0|-2=Again/0";
    QTest::newRow("data groups trimmed, unique") << data("<DATA><GROUPS><group Name=\"Main \"/><group Name=\" Main\"/><group Name=\"Aux\"/></GROUPS></DATA>") << "data.GROUPS" << "Main|Aux";

    // The first two commands have no ID and take their position, 1 and 2; the third keeps its
    // written 9.
    const QString strCmds = QStringLiteral("<SELF_LIST><SELF_CMD cmd=\"01\"/><SELF_CMD/><SELF_CMD ID=\"9\"/></SELF_LIST>");
    QTest::newRow("command IDs count from 1") << dev("", strCmds) << "cmds" << "1|2|9";
    QTest::newRow("command time-out default") << dev("", strCmds) << "cmd.timeout" << "5000";
    QTest::newRow("commands without DATA_LIST") << dev("", strCmds) << "data.count" << "0";

    // The expected text ends in a separator because the last joined value, SessionKey, is empty by
    // default.
    QTest::newRow("network channel defaults") << "<PORT_LIST><NET Name=\"NET001\"/></PORT_LIST>" << "net.defaults" << "502|502|6000|15|5|";
    QTest::newRow("network port cut to 16 bits") << "<PORT_LIST><NET LocalPortID=\"65538\"/></PORT_LIST>" << "net.LocalPortID" << "2";
    // Older profiles have no connection count: the port number decides.
    QTest::newRow("server connections left to the port number") << "<PORT_LIST><NET Name=\"NET001\"/></PORT_LIST>" << "net.MaxLinkNum" << "0";
    QTest::newRow("server connections read") << "<PORT_LIST><NET MaxLinkNum=\"8\"/></PORT_LIST>" << "net.MaxLinkNum" << "8";
    QTest::newRow("server connections bounded") << "<PORT_LIST><NET MaxLinkNum=\"5000\"/></PORT_LIST>" << "net.MaxLinkNum" << "256";
    QTest::newRow("serial channel defaults") << "<PORT_LIST><COM Name=\"ttyS0\"/></PORT_LIST>" << "com.defaults" << "0|0|0";
    QTest::newRow("negative baud rate") << "<PORT_LIST><COM Baund=\"-9600\"/></PORT_LIST>" << "com.Baund" << "-9600";
}

void TestProfileValues::valuesAreReadWithDefaultsAndClamps()
{
    QFETCH(QString, strSections);
    QFETCH(QString, strField);
    QFETCH(QString, strExpected);
    // Checked first, because a failed QCOMPARE leaves the function: a failed import then shows its
    // own message and not a misleading field mismatch.
    QCOMPARE(Import(strSections), QStringLiteral("OK"));
    QCOMPARE(FieldText(strField), strExpected);
}

void TestProfileValues::devicesWithoutIdTakeTheNextFreeId()
{
    // An ID of 0 counts as no ID, just like an absent attribute. After 7 the two devices therefore
    // get 8 and 9.
    QCOMPARE(Import("<DEVICE_LIST><DEVICE ID=\"7\" DeviceType=\"4\"/><DEVICE DeviceType=\"4\"/>"
                    "<DEVICE ID=\"0\" DeviceType=\"4\"/></DEVICE_LIST>"),
             QStringLiteral("OK"));
    QList<quint32> lstIDs;
    for (const DEVICE_PARA_S &stDev : Devices())
        lstIDs.append(stDev.ID);
    QCOMPARE(lstIDs, (QList<quint32>{7, 8, 9}));
}

void TestProfileValues::duplicateDeviceIdsGetTheirOwnDevice()
{
    // The second device repeats ID 3 but has other data points and commands, so any mixing of the
    // two shows in the counts. ID 4, the next number up, belongs to a later element and must not
    // be handed out.
    QCOMPARE(Import("<DEVICE_LIST>"
                    "<DEVICE ID=\"3\" Name=\"first\" DeviceType=\"1\"><DATA_LIST><DATA Name=\"a\"/></DATA_LIST>"
                    "<SELF_LIST><SELF_CMD Name=\"c1\"/></SELF_LIST></DEVICE>"
                    "<DEVICE ID=\"3\" Name=\"second\" DeviceType=\"2\"><DATA_LIST><DATA Name=\"b\"/><DATA Name=\"c\"/></DATA_LIST>"
                    "<SELF_LIST><SELF_CMD Name=\"c2\"/></SELF_LIST></DEVICE>"
                    "<DEVICE ID=\"4\" Name=\"third\" DeviceType=\"1\"/>"
                    "</DEVICE_LIST>"),
             QStringLiteral("OK"));
    const QList<DEVICE_PARA_S> lstDevices = Devices();
    QCOMPARE(lstDevices.size(), 3);
    QCOMPARE(GetDeviceName(3), QStringLiteral("first"));
    QCOMPARE(DataOf(3).size(), 1);
    const quint32 nSecondID = GetDeviceIDByName(QStringLiteral("second"));
    // The test does not fix which new ID is chosen, just that it is neither the duplicate nor 0,
    // which stands for no ID when read.
    QVERIFY(nSecondID != 3 && nSecondID != 0);
    QCOMPARE(DataOf(nSecondID).size(), 2);
    // Row indexes start at 0 within the device's own list, so the second data point has 1, and the
    // first device's point does not shift it.
    QCOMPARE(DataOf(nSecondID).at(1).nRowIndex, 1);
    QList<SELF_CMD_PARA_S> lstCmds;
    QVERIFY(GetDeviceSelfCmds(3, lstCmds));
    QCOMPARE(lstCmds.size(), 1);
    QVERIFY(GetDeviceSelfCmds(nSecondID, lstCmds));
    QCOMPARE(lstCmds.first().Name, QStringLiteral("c2"));
    // The renumbered device does not take the ID of a later element.
    QCOMPARE(GetDeviceName(4), QStringLiteral("third"));
    QSet<quint32> setIDs;
    for (const DEVICE_PARA_S &stDev : lstDevices)
        setIDs.insert(stDev.ID);
    // Duplicates collapse in a set, so three entries prove that the three devices have different
    // IDs.
    QCOMPARE(setIDs.size(), 3);
}

void TestProfileValues::deviceWithoutCommandListWritesOneAfterReading()
{
    // A device created in memory is written without a SELF_LIST. Once that profile has been read
    // back, the same device is written with an empty one, so the two outputs differ although no
    // command was added.
    quint32 nID = 0;
    AddHostDeviceCfg(QStringLiteral("h"), nID);
    CXMLBuffer objFirst;
    WriteProfile(&objFirst);
    QVERIFY(!objFirst.Data().contains("SELF_LIST"));
    const QString strPath = m_objDir.filePath("cmds.kel");
    QVERIFY(WriteAll(strPath, objFirst.Data()));
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    CXMLBuffer objSecond;
    WriteProfile(&objSecond);
    QVERIFY(objSecond.Data().contains("<SELF_LIST />"));
}

void TestProfileValues::alarmsFollowTheirReadingRules()
{
    // Both alarms have ID 4 and end up as one. Outputs accumulate: the first alarm contributes
    // 1/2, its entries with a 0 for device or data are dropped, and the second adds 3/4. Other
    // settings come from the later element, so Level falls back to 0 and Th1 to an empty text.
    QCOMPARE(Import("<ALARM_LIST>"
                    "<ALARM ID=\"4\" Name=\"one\" Level=\"2\"><OUT><DATA desDev=\"1\" desData=\"2\"/><DATA desDev=\"0\" desData=\"2\"/>"
                    "<DATA desDev=\"1\" desData=\"0\"/></OUT><Condition1 DeviceID=\"1\" DataID=\"2\" Th1=\"5\"/></ALARM>"
                    "<ALARM ID=\"4\" Name=\"again\"><OUT><DATA desDev=\"3\" desData=\"4\"/></OUT>"
                    "<Condition1 isValid=\"false\"/><Condition3 Type=\"7\"/></ALARM>"
                    "<TYPELIST><Other Name=\"skipped\"/><Type Name=\"A\"/><Other Name=\"B\"/><Type/></TYPELIST>"
                    "</ALARM_LIST>"),
             QStringLiteral("OK"));
    ALARM_PARA_S stAlarm;
    QVERIFY(GetAlarmCfg(4, stAlarm));
    QCOMPARE(GetAlarmCfgCount(), 1);
    QCOMPARE(stAlarm.Name, QStringLiteral("again"));
    QCOMPARE(stAlarm.Level, 0u);
    QCOMPARE(stAlarm.OUT.size(), 2);
    QCOMPARE(stAlarm.OUT.at(0).DeviceID, 1u);
    QCOMPARE(stAlarm.OUT.at(1).DeviceID, 3u);
    QCOMPARE(stAlarm.Condition1.isValid, false);
    QCOMPARE(stAlarm.Condition1.Th1, QString());
    // A condition that is absent is invalid, while one that is present without isValid, such as
    // Condition3, is valid.
    QCOMPARE(stAlarm.Condition2.isValid, false);
    QCOMPARE(stAlarm.Condition3.isValid, true);
    QCOMPARE(stAlarm.Condition3.Type, 7u);
    // Reading starts at the first Type element, so the Other before it is skipped. From there on
    // siblings count whatever their tag, which brings in "B", and a missing name is kept as an
    // empty entry.
    QCOMPARE(GetAlarmTypeList(), (QStringList{"A", "B", ""}));
}

void TestProfileValues::selectionsFollowTheirReadingRules()
{
    // The two selections treat repeats differently. For the history data 5, 5, 1 becomes 5, 1, and
    // device 3, with nothing selected, gets no entry; the curve list keeps both identical points.
    QCOMPARE(Import("<HISDATA><DEVICE ID=\"2\"><DATA ID=\"5\"/><DATA ID=\"5\"/><DATA ID=\"1\"/></DEVICE>"
                    "<DEVICE ID=\"3\"/></HISDATA>"
                    "<CURVE><DATA DeviceID=\"1\" DataID=\"1\"/><DATA DeviceID=\"1\" DataID=\"1\"/></CURVE>"),
             QStringLiteral("OK"));
    HIS_DATA_SEL_MAP mapHis;
    GetHisDataCfgs(mapHis);
    QCOMPARE(mapHis.keys(), QList<quint32>{2});
    QCOMPARE(mapHis.value(2), (QList<quint32>{5, 1}));
    QList<CURVE_DATA_PARA_S> lstCurves;
    GetCurveDataCfgs(lstCurves);
    QCOMPARE(lstCurves.size(), 2);
}

void TestProfileValues::readChipsKeepTheirLockAndPlacements()
{
    // Chip 8 occurs twice on purpose: inside the page it carries the placement, and beside the
    // page it carries the chip's own settings. The checks below read each from its own place.
    QCOMPARE(Import("<SYS_DATA><PAGE ID=\"3\" Name=\"P\"><CHIPV ID=\"8\" PosX=\"-4\" Width=\"10\"/></PAGE>"
                    "<CHIPV ID=\"8\" lock=\"4294967295\" Type=\"-1\"><DeviceData DeviceID=\"1\" DataID=\"2\" ExtroPara=\"a::b;\"/></CHIPV>"
                    "</SYS_DATA>"),
             QStringLiteral("OK"));
    QCOMPARE(GetPageCfgList().size(), 1);
    QCOMPARE(GetPageCfgList().first().CHIPV.first().PosX, -4);
    CHIP_PARA_S stChip;
    QVERIFY(GetChipCfg(8, stChip));
    // 4294967295 has the same 32 bits as -1, so the unsigned spelling of lock reads as the signed
    // value.
    QCOMPARE(stChip.lock, -1);
    QCOMPARE(stChip.Type, -1);
    // The colons and the semicolon must come through the import as plain text and not split the
    // value.
    QCOMPARE(stChip.DeviceData.first().ExtroPara, QStringLiteral("a::b;"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProfileValues)
#include "tst_profilevalues.moc"
