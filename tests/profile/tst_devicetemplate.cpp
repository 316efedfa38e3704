/*
 * Checks that a device's settings and data points can be exported as an XML template and imported
 * into a device again, through files and through byte arrays. The full project is rebuilt before
 * each test and data row, so tests may delete points or overwrite devices freely. The usual path
 * is to export the master, import into the master, a second master or the slave, and compare the
 * stored state before and after through DataNames and Device. The refusal tests do the same with
 * faulty templates and expect no change.
 */
#include "profilefixture.h"

#include "model/devicetemplate.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace profilefixture;

namespace {

// The ampersand is there to prove that attribute values are escaped. The order of the values
// matters: they end up as Factory, DeviceName, DeviceModel and CfgVersion.
const TMPL_ATTACH_S ATTACH = {QStringLiteral("Acme & Sons"), QStringLiteral("Flow meter"),
                              QStringLiteral("FM-200"), QStringLiteral("1.2")};

QList<DEVICE_DATA_PARA_S> DataOf(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);
    return lstData;
}

// Joins ID and name, as in "1:A", so that one comparison covers the number of points, their order,
// their IDs and their names. Other values, such as Gain, need a check of their own.
QStringList DataNames(quint32 nDeviceID)
{
    QStringList lstNames;
    for (const DEVICE_DATA_PARA_S &stData : DataOf(nDeviceID))
        lstNames.append(QString::number(stData.ID) + ':' + stData.Name);
    return lstNames;
}

DEVICE_PARA_S Device(quint32 nDeviceID)
{
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nDeviceID, stCfg);
    return stCfg;
}

// Returns 0 when no device was added, because value(0) falls back to a default instead of
// asserting on an empty list.
quint32 AddDevice(const QString &strPort, quint32 nType, quint16 nUnit)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({strPort}, lstIDs, nType, nUnit, nUnit);
    return lstIDs.value(0);
}

// The text is pasted in unescaped, so the caller must pass well-formed XML unless a parse error is
// wanted. An empty string gives a valid document whose root has no DEVICE.
QByteArray Template(const QString &strDevice)
{
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<Korvant>") + strDevice + QStringLiteral("</Korvant>\n")).toUtf8();
}

// Makes nCount points without any attributes; callers pass one more than the limit, the smallest
// count that must be refused.
QByteArray ManyPointsTemplate(int nCount)
{
    QByteArray baData = "<?xml version=\"1.0\"?><Korvant><DEVICE DeviceType=\"1\"><DATA_LIST>";
    for (int i = 0; i < nCount; ++i)
        baData += "<DATA/>";
    return baData + "</DATA_LIST></DEVICE></Korvant>";
}

} // namespace

class TestDeviceTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void exportedTemplateImportsIntoTheSameDeviceUnchanged();
    void templateBytesCarryTheAttachInformation();
    void sameTypeTakesParametersButKeepsIdentity();
    void otherTypeTakesOnlyDataPoints();
    void templateWithoutDataListLeavesNoDataPoints();
    void badTemplateFilesLeaveTheDeviceUntouched_data();
    void badTemplateFilesLeaveTheDeviceUntouched();
    void badTemplateBytesLeaveTheDeviceUntouched_data();
    void badTemplateBytesLeaveTheDeviceUntouched();
    void templateValuesAreReadAsInAProfile();
    void exportOfAnUnknownDeviceLeavesTheFileAlone();
    void exportToAnUnwritablePathFails();

private:
    QTemporaryDir m_objKeys;
    QTemporaryDir m_objDir;
    // Set anew by init(). The _data functions run before init() is called for their rows, so they
    // must not build rows from these IDs.
    quint32 m_nMaster = 0;
    quint32 m_nSlave = 0;
};

// Runs once before the other tests, and a failure here stops them. The key folder is set before
// the first project is built. Language 1 selects the English messages, which the tests compare
// word for word.
void TestDeviceTemplate::initTestCase()
{
    QVERIFY(m_objKeys.isValid());
    UseKeyFolder(m_objKeys.path());
    g_stSysPara.Language = 1;
}

// Qt calls this before each test function and again for each data row. The devices are picked by
// their position in the project, so the type check catches a fixture whose order has changed; a
// failure here skips the test.
void TestDeviceTemplate::init()
{
    BuildFullProject();
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    m_nMaster = lstDevices.at(0).ID;
    m_nSlave = lstDevices.at(2).ID;
    QCOMPARE(lstDevices.at(2).DeviceType, quint32(DEV_TYPE_MB_SLAVE));
}

void TestDeviceTemplate::exportedTemplateImportsIntoTheSameDeviceUnchanged()
{
    const QString strPath = m_objDir.filePath("meter.dtkorvant");
    const QList<DEVICE_DATA_PARA_S> lstBefore = DataOf(m_nMaster);
    // Leaves a gap in the IDs, so the later comparison shows that import keeps the written IDs and
    // does not number the points afresh.
    DeleteDeviceDataCfgs(m_nMaster, {2, 3});
    const QStringList lstNames = DataNames(m_nMaster);
    const DEVICE_PARA_S stBefore = Device(m_nMaster);

    QCOMPARE(ExportDeviceTemplateFile(m_nMaster, strPath, &ATTACH), QStringLiteral("OK"));
    QCOMPARE(XmlLintErrors(strPath), QString());
    const QByteArray baFile = ReadAll(strPath);
    QVERIFY(baFile.startsWith("<?xml version=\"1.0\"?>\n<Korvant>\n\t<DEVICE ID="));
    // Pins the place of ATTACH, directly before DATA_LIST, as well as the escaped ampersand.
    QVERIFY(baFile.contains("\t\t<ATTACH Factory=\"Acme &amp; Sons\" DeviceName=\"Flow meter\" DeviceModel=\"FM-200\" CfgVersion=\"1.2\" />\n\t\t<DATA_LIST>"));

    // Without this the names could match simply because the import had done nothing.
    ClearDeviceDataCfgs(m_nMaster);
    QCOMPARE(ImportDeviceTemplateFile(m_nMaster, strPath), QStringLiteral("OK"));
    QCOMPARE(DataNames(m_nMaster), lstNames);
    const QList<DEVICE_DATA_PARA_S> lstAfter = DataOf(m_nMaster);
    // Row indexes, unlike the IDs, must run from 0 without a gap.
    for (int i = 0; i < lstAfter.size(); ++i)
        QCOMPARE(lstAfter.at(i).nRowIndex, i);
    QCOMPARE(lstAfter.first().Gain, lstBefore.first().Gain);
    QCOMPARE(Device(m_nMaster).GROUPS, stBefore.GROUPS);
    QCOMPARE(Device(m_nMaster).mr_reg, stBefore.mr_reg);

    // Without template information no ATTACH is written.
    QCOMPARE(ExportDeviceTemplateFile(m_nMaster, strPath), QStringLiteral("OK"));
    // The export went to the same path, so this also shows that the earlier content was replaced.
    QVERIFY(!ReadAll(strPath).contains("ATTACH"));
}

void TestDeviceTemplate::templateBytesCarryTheAttachInformation()
{
    // A marker value: a failed export must leave the caller's buffer as it was.
    QByteArray baData("untouched");
    QVERIFY(!ExportDeviceTemplateData(999, ATTACH, baData));
    QCOMPARE(baData, QByteArray("untouched"));

    QVERIFY(ExportDeviceTemplateData(m_nMaster, ATTACH, baData));
    QVERIFY(baData.contains("<ATTACH Factory=\"Acme &amp; Sons\""));
    const QString strPath = m_objDir.filePath("bytes.dtkorvant");
    QCOMPARE(ExportDeviceTemplateFile(m_nMaster, strPath, &ATTACH), QStringLiteral("OK"));
    // The file and the byte array must agree to the last byte, so the checks made on files hold
    // for the bytes too.
    QCOMPARE(baData, ReadAll(strPath));

    ClearDeviceDataCfgs(m_nSlave);
    QVERIFY(ImportDeviceTemplateData(m_nSlave, baData));
    QCOMPARE(DataOf(m_nSlave).size(), DataOf(m_nMaster).size());
}

void TestDeviceTemplate::sameTypeTakesParametersButKeepsIdentity()
{
    const quint32 nOther = AddDevice(QStringLiteral("NET009"), DEV_TYPE_MB_MASTER, 17);
    DEVICE_PARA_S stOther = Device(nOther);
    // Gives the target a binding that the import has to clear. It is 3 before and must be 0
    // afterwards, so the binding is neither kept nor taken from the template.
    stOther.BindDeviceID = 3;
    SetDeviceCfg(stOther);
    QByteArray baData;
    QVERIFY(ExportDeviceTemplateData(m_nMaster, ATTACH, baData));
    QVERIFY(ImportDeviceTemplateData(nOther, baData));

    const DEVICE_PARA_S stSource = Device(m_nMaster);
    const DEVICE_PARA_S stAfter = Device(nOther);
    QCOMPARE(stAfter.ID, nOther);
    // Name, unit address and ports belong to the target and are compared with its own earlier
    // values; the settings further down are compared with the source device.
    QCOMPARE(stAfter.Name, stOther.Name);
    QCOMPARE(stAfter.Addr, quint16(17));
    QCOMPARE(stAfter.PORTS, QStringList{"NET009"});
    QCOMPARE(stAfter.BindMode, quint16(0));
    QCOMPARE(stAfter.BindDeviceID, 0u);
    QCOMPARE(stAfter.GROUPS, stSource.GROUPS);
    QCOMPARE(stAfter.cGp, stSource.cGp);
    QCOMPARE(stAfter.AddrOffset, stSource.AddrOffset);
    QCOMPARE(stAfter.PackWay, stSource.PackWay);
    QCOMPARE(stAfter.mr_bit, stSource.mr_bit);
    QCOMPARE(stAfter.BathReadMode, stSource.BathReadMode);
    QCOMPARE(DataNames(nOther), DataNames(m_nMaster));
    // User commands and channels of the template are not applied.
    QList<SELF_CMD_PARA_S> lstCmds;
    QVERIFY(!GetDeviceSelfCmds(nOther, lstCmds));
}

void TestDeviceTemplate::otherTypeTakesOnlyDataPoints()
{
    const DEVICE_PARA_S stSlaveBefore = Device(m_nSlave);
    // With point 1 gone, the slave would show different IDs if the import numbered the points from
    // the start.
    DeleteDeviceDataCfgs(m_nMaster, {1});
    QByteArray baData;
    QVERIFY(ExportDeviceTemplateData(m_nMaster, ATTACH, baData));
    QVERIFY(ImportDeviceTemplateData(m_nSlave, baData));
    const DEVICE_PARA_S stSlaveAfter = Device(m_nSlave);
    // Unlike an import into the same type, which clears the binding, this one must leave the
    // slave's device settings as they were.
    QCOMPARE(stSlaveAfter.BindMode, stSlaveBefore.BindMode);
    QCOMPARE(stSlaveAfter.BindDeviceID, stSlaveBefore.BindDeviceID);
    QCOMPARE(stSlaveAfter.BCast1, stSlaveBefore.BCast1);
    QCOMPARE(stSlaveAfter.GROUPS, stSlaveBefore.GROUPS);
    QCOMPARE(DataNames(m_nSlave), DataNames(m_nMaster));
}

// Import replaces the points and does not merge them: a template that lists none still succeeds
// and empties the device.
void TestDeviceTemplate::templateWithoutDataListLeavesNoDataPoints()
{
    const QString strPath = m_objDir.filePath("nodata.dtkorvant");
    QVERIFY(WriteAll(strPath, Template("<DEVICE DeviceType=\"2\" Name=\"x\"/>")));
    QCOMPARE(ImportDeviceTemplateFile(m_nSlave, strPath), QStringLiteral("OK"));
    QCOMPARE(DataOf(m_nSlave).size(), 0);
}

void TestDeviceTemplate::badTemplateFilesLeaveTheDeviceUntouched_data()
{
    QTest::addColumn<QByteArray>("baContent");
    QTest::addColumn<QString>("strResult");
    QTest::newRow("not XML") << QByteArray("not a template") << "Open template failed!No document element found";
    QTest::newRow("broken XML") << QByteArray("<Korvant><DEVICE></Korvant>") << "Open template failed!Start-end tags mismatch";
    QTest::newRow("no DEVICE") << Template("<DATA_LIST><DATA/></DATA_LIST>") << "The template profile is invalid!";
    QTest::newRow("wrong root") << QByteArray("<Other><DEVICE/></Other>") << "The template profile is invalid!";
    QTest::newRow("too many data points") << ManyPointsTemplate(MAX_TEMPLATE_DATA_POINTS + 1)
                                          << "The template profile is invalid!";
    // The content is blanks throughout, which a parser would report as having no document element.
    // The expected message therefore shows that the size is checked first.
    QTest::newRow("too large") << QByteArray(int(MAX_TEMPLATE_BYTES) + 1, ' ')
                               << "Open template failed!File too large";
    // A null array, not merely an empty one, tells the test to write no file.
    QTest::newRow("missing file") << QByteArray() << "Open template failed!No such file or directory";
    // Rows find their records by data ID: two points of one ID would share one.
    QTest::newRow("two points of one data ID")
        << Template("<DEVICE DeviceType=\"2\" mr_reg=\"7\"><DATA_LIST><DATA ID=\"1\" Name=\"A\"/><DATA ID=\"1\" Name=\"B\"/></DATA_LIST></DEVICE>")
        << "Nothing was imported: the template gives more than one data point the data ID 1";
    // The first point has no ID and is given 1, which the third one states outright. The point
    // with ID 5 between them shows that the clash is found between points that are not neighbours.
    QTest::newRow("a missing ID meets a written one")
        << Template("<DEVICE DeviceType=\"2\"><DATA_LIST><DATA Name=\"A\"/><DATA ID=\"5\"/><DATA ID=\"1\" Name=\"B\"/></DATA_LIST></DEVICE>")
        << "Nothing was imported: the template gives more than one data point the data ID 1";
    // An ID that is present but not a number is not treated as missing. Both read as 0 and so
    // collide.
    QTest::newRow("IDs without a number read 0")
        << Template("<DEVICE DeviceType=\"2\"><DATA_LIST><DATA ID=\"x\"/><DATA ID=\"y\"/></DATA_LIST></DEVICE>")
        << "Nothing was imported: the template gives more than one data point the data ID 0";
}

void TestDeviceTemplate::badTemplateFilesLeaveTheDeviceUntouched()
{
    QFETCH(QByteArray, baContent);
    QFETCH(QString, strResult);
    const QString strPath = m_objDir.filePath("bad.dtkorvant");
    // The rows share one file name, so the file of an earlier row would otherwise be found by the
    // row that needs it missing.
    QFile::remove(strPath);
    if (!baContent.isNull())
        QVERIFY(WriteAll(strPath, baContent));
    const QStringList lstBefore = DataNames(m_nSlave);
    const DEVICE_PARA_S stBefore = Device(m_nSlave);
    QCOMPARE(ImportDeviceTemplateFile(m_nSlave, strPath), strResult);
    QCOMPARE(DataNames(m_nSlave), lstBefore);
    // One of the duplicate-ID templates carries mr_reg="7". If settings were stored before the IDs
    // were checked, it would show here.
    QCOMPARE(Device(m_nSlave).mr_reg, stBefore.mr_reg);

    // An unknown device gives the bare message without a reason, whatever state the file of this
    // row is in.
    QCOMPARE(ImportDeviceTemplateFile(999, strPath), QStringLiteral("Open template failed!"));
}

// Import from bytes reports through its return value. The reason text is filled for duplicate IDs
// and stays empty for the other refusals listed here.
void TestDeviceTemplate::badTemplateBytesLeaveTheDeviceUntouched_data()
{
    QTest::addColumn<QByteArray>("baContent");
    QTest::addColumn<QString>("strReason");
    QTest::newRow("not XML") << QByteArray("garbage\x01\x02") << "";
    QTest::newRow("no DEVICE") << Template("") << "";
    QTest::newRow("too many data points") << ManyPointsTemplate(MAX_TEMPLATE_DATA_POINTS + 1) << "";
    // The template itself is well formed and the padding is trailing blanks, so nothing but its
    // length can cause the refusal.
    QTest::newRow("too large") << (Template("<DEVICE DeviceType=\"2\"/>") + QByteArray(int(MAX_TEMPLATE_BYTES), ' ')) << "";
    QTest::newRow("two points of one data ID")
        << Template("<DEVICE DeviceType=\"2\" mr_reg=\"7\"><DATA_LIST><DATA ID=\"3\"/><DATA ID=\"4\"/><DATA ID=\"3\"/></DATA_LIST></DEVICE>")
        << "Nothing was imported: the template gives more than one data point the data ID 3";
}

void TestDeviceTemplate::badTemplateBytesLeaveTheDeviceUntouched()
{
    QFETCH(QByteArray, baContent);
    QFETCH(QString, strReason);
    const QStringList lstBefore = DataNames(m_nSlave);
    const DEVICE_PARA_S stBefore = Device(m_nSlave);
    QString strGot;
    QVERIFY(!ImportDeviceTemplateData(m_nSlave, baContent, &strGot));
    QCOMPARE(strGot, strReason);
    QCOMPARE(DataNames(m_nSlave), lstBefore);
    QCOMPARE(Device(m_nSlave).mr_reg, stBefore.mr_reg);
    // The reason argument is optional. The target does not exist, so the import must fail although
    // the XML is well formed.
    QVERIFY(!ImportDeviceTemplateData(999, Template("<DEVICE/>")));
}

// A template's values are read as a profile's: defaults, the cut to the
// field's width and then the bounds; a point's Size is bounded by its block.
void TestDeviceTemplate::templateValuesAreReadAsInAProfile()
{
    // Worked through for 16-bit fields: 99999 is cut to 34463 and then bounded to 123 in block 2;
    // 65664 is cut to 128 and bounded to 125 in block 3; 16 becomes 1 in block 0. The address
    // "ten" is not a number and reads as 0.
    const QByteArray baTemplate = Template(
        "<DEVICE DeviceType=\"2\"><DATA_LIST>"
        "<DATA ID=\"1\" BLOCK=\"2\" Size=\"99999\"/>"
        "<DATA ID=\"2\" BLOCK=\"3\" Size=\"65664\"/>"
        "<DATA ID=\"3\" BLOCK=\"0\" Size=\"16\" Addr=\"ten\"><VALUE Stategy=\"9\"/></DATA>"
        "</DATA_LIST></DEVICE>");
    QVERIFY(ImportDeviceTemplateData(m_nSlave, baTemplate));
    const QList<DEVICE_DATA_PARA_S> lstData = DataOf(m_nSlave);
    QCOMPARE(lstData.size(), 3);
    QCOMPARE(lstData.at(0).Size, quint16(123));
    // The template gives no BitNum. It must follow from the bounded size, 123 * 16 = 1968, and not
    // from the size as written.
    QCOMPARE(lstData.at(0).BitNum, quint16(123 * 16));
    QCOMPARE(lstData.at(1).Size, quint16(125));
    QCOMPARE(lstData.at(2).Size, quint16(1));
    QCOMPARE(lstData.at(2).Addr, quint16(0));
    // The strategy number is expected back just as the template wrote it.
    QCOMPARE(lstData.at(2).VALUE.Stategy, quint16(9));
}

// The device has to be looked up before the file is opened for writing; opening it first would
// truncate a template the user already has.
void TestDeviceTemplate::exportOfAnUnknownDeviceLeavesTheFileAlone()
{
    const QString strPath = m_objDir.filePath("kept.dtkorvant");
    QVERIFY(WriteAll(strPath, "earlier template"));
    QCOMPARE(ExportDeviceTemplateFile(999, strPath, &ATTACH), QStringLiteral("Create profile failed!"));
    QCOMPARE(ReadAll(strPath), QByteArray("earlier template"));
}

void TestDeviceTemplate::exportToAnUnwritablePathFails()
{
    // The master exists, so the path is what fails: first a folder that is missing and must not be
    // created silently, then a path that is itself a folder.
    QCOMPARE(ExportDeviceTemplateFile(m_nMaster, m_objDir.filePath("none/t.dtkorvant"), &ATTACH),
             QStringLiteral("Create profile failed!"));
    QCOMPARE(ExportDeviceTemplateFile(m_nMaster, m_objDir.path(), &ATTACH), QStringLiteral("Create profile failed!"));
}

QTEST_GUILESS_MAIN(TestDeviceTemplate)
#include "tst_devicetemplate.moc"
