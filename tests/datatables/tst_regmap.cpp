// Register maps in and out: the notations of the cells as tables of cases,
// what one line of a map does to a device (added, replaced, refused with its
// reason), line numbers, overlaps, the round trip through the export, files
// written by Python's csv module and by LibreOffice, and the data tables'
// Import and Export actions with the preview, pasting and screenshots.

#include "app/csvtext.h"
#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatahost.h"
#include "devcfg/dlgdevicedatamgr.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgimportregmap.h"
#include "devcfg/regmapexport.h"
#include "devcfg/regmapimport.h"
#include "devcfg/regmapnotation.h"
#include "devcfg/regmappreviewmodel.h"
#include "device/realvaluestore.h"
#include "device/slaveanswertable.h"
#include "devcfgbasic/toastrecorder.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/pythoncsv.h"
#include "widgets/kvtablewidget.h"
#include "widgets/platform/kvradiobutton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolBar>
#include <QtTest>

using namespace datatablefixture;

namespace {

// The fields a map carries, in one line a failing comparison shows whole.
QString Describe(const DEVICE_DATA_PARA_S &stData)
{
    // Indexed by BLOCK, so the letters stand in the order of the area numbers: coils, discrete
    // inputs, holding registers, input registers. A BLOCK of 4 or more prints a question mark
    // instead of reading past the letters.
    static const char Areas[] = "CDHI";
    QStringList lstEnums;
    // An item's value and name are shown; its third member is not, so two lists that differ just
    // there describe alike.
    for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS)
        lstEnums << QString("%1=%2").arg(stItem.Value).arg(stItem.Name);
    // For example "H3 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--" is holding register 3,
    // transfer type 1 in one register, 16 bits from bit 0, display type 2, both orders 0, gain 1,
    // offset 0, no decimals or labels, fixed value 0, name P. A simulated point prints a tilde and
    // its strategy number in place of the value. The four texts go in by one arg() call, so a
    // percent sign in a name is not taken for a later placeholder.
    return QString("%1%2 t%3x%4 b%5+%6 s%7 o%8%9 g%10 f%11 p%12 [%13] v%14 '%15' u%16 r%17 k%18")
        .arg(QChar(stData.BLOCK < 4 ? Areas[stData.BLOCK] : '?'))
        .arg(stData.Addr)
        .arg(stData.PrtcTYPE)
        .arg(stData.Size)
        .arg(stData.BitOffset)
        .arg(stData.BitNum)
        .arg(stData.ShowType)
        .arg(stData.ByteOder)
        .arg(stData.WordOder)
        .arg(stData.Gain)
        .arg(stData.Offset)
        .arg(stData.PointNum)
        .arg(lstEnums.join(';'))
        .arg(stData.VALUE.Stategy == SIMUL_FIXED ? stData.VALUE.Coef_a : "~" + QString::number(stData.VALUE.Stategy))
        .arg(stData.Name, stData.Unit, stData.Range, stData.CmdValue)
        + (stData.Learnt != 0 ? " learnt" : "") + (stData.Access == DATA_ACCESS_READ_ONLY ? " ro" : "");
}

// Every field of the record, for the round trip into the same device.
QString DescribeAll(const DEVICE_DATA_PARA_S &stData)
{
    // Adds what Describe leaves out: data ID, row, poll settings, colour, groups and the whole
    // simulation record. Describe hides the first coefficient of a point whose strategy is not the
    // fixed one; here it is printed in either case, so a round trip that lost it would show.
    const DATA_SIMUL_PARA_S &stSim = stData.VALUE;
    return Describe(stData)
           + QString(" id%1 row%2 poll%3 int%4 rs%5 t%6 c%7 g[%8] sim%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,%19")
                 .arg(stData.ID)
                 .arg(stData.nRowIndex)
                 .arg(stData.IsBRead)
                 .arg(stData.IntervalTime)
                 .arg(stData.ResendCount)
                 .arg(stData.Time)
                 .arg(stData.Color, stData.GROUPS.join(','))
                 .arg(stSim.Stategy)
                 .arg(stSim.Coef_a, stSim.Coef_b, stSim.Coef_c, stSim.Coef_d, stSim.Coef_e)
                 .arg(stSim.XInvl)
                 .arg(stSim.TimeBngrWay)
                 .arg(stSim.MaxValue)
                 .arg(stSim.datarry.join(' '))
                 .arg(stSim.BindDataID);
}

// Runs a map text through both stages, reading and planning. If reading fails, the message goes to
// pError and the returned plan is empty, its own strError included. A caller that passes no pError
// therefore sees such a text as a plan without lines and has to check their number.
REGMAP_PLAN_S PlanOf(const QString &strText, const QList<DEVICE_DATA_PARA_S> &lstExisting,
                     const REGMAP_OPTIONS_S &stOptions, QString *pError = nullptr)
{
    CRegMapImport objMap;
    if (!objMap.ReadText(strText)) {
        if (pError != nullptr)
            *pError = objMap.Error();
        return REGMAP_PLAN_S();
    }
    return objMap.Plan(lstExisting, stOptions);
}

// The two points the slave of the line table holds before each line.
QList<DEVICE_DATA_PARA_S> SlavePoints()
{
    // A float in holding registers 100 and 101 and a coil at 5. They are handed to Plan directly
    // and not through the store, so their IDs are set by hand; a replaced point is known by
    // carrying 7 or 9. The float's word order, decimals, unit and sine strategy differ from what a
    // new point gets, which lets a test see what a replacing line kept.
    DEVICE_DATA_PARA_S stFloat = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 100, 2, 0, 32, "Old");
    stFloat.ID = 7;
    stFloat.PrtcTYPE = PRTC_TYPE_FLOAT;
    stFloat.ShowType = SHOW_TYPE_FLOAT;
    stFloat.PointNum = 2;
    stFloat.WordOder = 1;
    stFloat.Unit = "kPa";
    stFloat.VALUE.Coef_a = "1.5";
    stFloat.VALUE.Stategy = SIMUL_SINE;
    DEVICE_DATA_PARA_S stCoil = storefixture::DataPoint(DATA_BLOCK_COILS, 5, 1, 0, 1, "OldCoil");
    stCoil.ID = 9;
    stCoil.PrtcTYPE = PRTC_TYPE_BIT;
    stCoil.ShowType = SHOW_TYPE_BINARY;
    return {stFloat, stCoil};
}

// A file that cannot be opened gives the same empty array as an empty file. The tests notice
// either one when they read the content.
QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

// The file object closes at the end of the function, which flushes its buffer, so the path can be
// opened by the code under test or another program as soon as this returns.
bool WriteFile(const QString &strPath, const QByteArray &baData)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(baData) == baData.size();
}

// Runs a program to its end and reports success just for a normal exit with code 0. A program that
// cannot be started takes the same way out as one that runs too long: waitForFinished returns
// false for both.
bool RunPeer(const QString &strProgram, const QStringList &lstArgs, int nWaitMs, QByteArray *pOut = nullptr)
{
    QProcess objProc;
    objProc.start(strProgram, lstArgs);
    // After kill() a second, short wait lets the process end before its QProcess object goes out
    // of scope.
    if (!objProc.waitForFinished(nWaitMs)) {
        objProc.kill();
        objProc.waitForFinished(1000);
        return false;
    }
    // The output is handed over before the exit code is judged, so a caller has it for a failed
    // run too.
    if (pOut != nullptr)
        *pOut = objProc.readAllStandardOutput();
    if (objProc.exitCode() != 0)
        qWarning("%s: %s", qPrintable(strProgram), objProc.readAllStandardError().constData());
    return objProc.exitStatus() == QProcess::NormalExit && objProc.exitCode() == 0;
}

// A flat OpenDocument spreadsheet of the rows: cells that read as numbers
// are number cells, as a user typing them gets.
QByteArray FlatSpreadsheet(const QList<QStringList> &lstRows)
{
    // The whole document is one XML text, with the three namespaces its elements and attributes
    // use declared on the root. The rows become one sheet; no styles or column records are
    // written.
    QString strXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                     "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
                     "<office:body><office:spreadsheet><table:table table:name=\"Map\">";
    for (const QStringList &lstRow : lstRows) {
        strXml += "<table:table-row>";
        for (const QString &strCell : lstRow) {
            bool bNumber = false;
            strCell.toDouble(&bNumber);
            // Names such as Run, "main" go into markup, so quotes, ampersands and angle brackets
            // are escaped first. In a number cell the same text fills the attribute and the
            // paragraph, as %1 occurs twice.
            const QString strText = strCell.toHtmlEscaped();
            strXml += bNumber ? QString("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                                        "<text:p>%1</text:p></table:table-cell>")
                                    .arg(strText)
                              : QString("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                                        "</table:table-cell>")
                                    .arg(strText);
        }
        strXml += "</table:table-row>";
    }
    strXml += "</table:table></office:spreadsheet></office:body></office:document>\n";
    return strXml.toUtf8();
}

// The refused lines, for a failing comparison to show.
QString RefusedLines(const REGMAP_PLAN_S &stPlan)
{
    // The result is tested and not the reason, because an accepted line that overlaps another
    // carries a reason as well.
    QStringList lstRefused;
    for (const REGMAP_LINE_S &stLine : stPlan.lstLines) {
        if (stLine.enResult == REGMAP_REFUSED)
            lstRefused << QString("line %1: %2").arg(stLine.nLine).arg(stLine.strReason);
    }
    return lstRefused.join("; ");
}

// The value lists the table hands to the device runtime in one write.
class MultiWriteRecorder
{
public:
    // The connection is direct, so a list is recorded inside the emit and a test can look at
    // writes() right after the call that caused it, without running an event loop. The class is no
    // QObject; the agent itself stands in as context of the lambda.
    MultiWriteRecorder()
        : m_objWatch(QObject::connect(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteMultiData,
                                      CDeviceAgent::GetInstance(),
                                      [this](quint32, const DTL_DATA_VALUE &objValues) { m_lstWrites << objValues; },
                                      Qt::DirectConnection))
    {
    }
    // The connection's context is the agent, which outlives the recorder, and the lambda holds
    // this pointer. Without the disconnect a write in a later test would append to a list that is
    // gone.
    ~MultiWriteRecorder() { QObject::disconnect(m_objWatch); }
    const QList<DTL_DATA_VALUE> &writes() const { return m_lstWrites; }

private:
    QList<DTL_DATA_VALUE> m_lstWrites;
    QMetaObject::Connection m_objWatch;
};

// The message a refusal reason starts with (the longest that fits).
int FindMsgIdOf(const QString &strReason)
{
    // The texts are compared in the language that is on, so the reason must have been made in the
    // same one. One message may begin with the whole of another; keeping the longest match names
    // the right one. -1 means that none fits.
    int nFound = -1;
    for (int nID = 1804; nID < MSG_ID_NUM; ++nID) {
        const QString strText = GetMsgText(nID);
        if (!strText.isEmpty() && strReason.startsWith(strText)
            && (nFound < 0 || strText.size() > GetMsgText(nFound).size()))
            nFound = nID;
    }
    return nFound;
}

// lstPoints holds the points of the accepted lines, so a refused line leaves no entry here: three
// lines with one refused give two shapes.
QStringList PlanShapes(const REGMAP_PLAN_S &stPlan)
{
    QStringList lstShapes;
    for (const DEVICE_DATA_PARA_S &stData : stPlan.lstPoints)
        lstShapes << Describe(stData);
    return lstShapes;
}

} // namespace

// The first tests work on the notation functions and on CRegMapImport with texts and bytes alone;
// the later ones go through the store, the preview dialog and the data tables. They share one
// device runtime thread, started once because the device agent serves the first runtime of a
// process, and one temporary directory. Each test starts from three fresh devices without points,
// seeded by init().
class TestRegMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void areaNotations_data();
    void areaNotations();
    void addressNotations_data();
    void addressNotations();
    void typeNotations_data();
    void typeNotations();
    void byteOrderLettersBothWays_data();
    void byteOrderLettersBothWays();
    void headersInBothLanguagesAndAnyCase_data();
    void headersInBothLanguagesAndAnyCase();
    void oneLineOfAMap_data();
    void oneLineOfAMap();
    void refusedLinesKeepTheirNumbers();
    void overlapsAreReportedNotMerged_data();
    void overlapsAreReportedNotMerged();
    void columnsADeviceCannotUseAreListed();
    void wholeFileRefusals_data();
    void wholeFileRefusals();
    void filesAsSpreadsheetsSaveThem_data();
    void filesAsSpreadsheetsSaveThem();
    void notationOfTheWholeFile_data();
    void notationOfTheWholeFile();
    void longCellsAndReasonsAreCut();
    void recordsNotLinesAreCounted();
    void storeKeepsReplacedIDsAndNeverReusesOld();
    void roundTripIsExact_data();
    void roundTripIsExact();
    void filesWrittenByPython_data();
    void filesWrittenByPython();
    void filesWrittenByLibreOffice();

    void previewListsRefusedLinesFirst();
    void previewStatesTheNotationAndRereads();
    void cancelChangesNothing();
    void importReplacesAndSlaveServesInitialValues();
    void pastedRowsImportLikeAFile();
    void exportWritesTheMapFile();
    void normalUserCannotImport();
    void hostTableImportsAndExports();
    void previewScreenshots_data();
    void previewScreenshots();

    void readOnlyPointsShowAndTakeNoWriteFromTheTable();
    void learntMarkColumnAndItsSort();
    void learnToggleSwitchesTheSlavesSetting();
    void learntRowsAppearAsTheyAreReported();

private:
    QString TempPath(const QString &strName) const { return m_objDir.filePath(strName); }

    // The directory lasts as long as the test object, so files of earlier tests are still there.
    // Tests that write one use a file name of their own.
    QTemporaryDir m_objDir;
    CDeviceMgrThread m_objThread;
    // Set anew by init() before each test function and each of its data rows, as the store is
    // cleared in between. An ID must not be kept from one test to the next.
    quint32 m_nMaster = 0;
    quint32 m_nSlave = 0;
    quint32 m_nHost = 0;
};

void TestRegMap::initTestCase()
{
    QVERIFY(m_objDir.isValid());
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    m_objThread.start();
    // The started flag is set by the other thread, so it is waited for with a limit; the table
    // tests hand their writes to a runtime that is up.
    QTRY_VERIFY_WITH_TIMEOUT(m_objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();
}

void TestRegMap::cleanupTestCase()
{
    // The thread is ended before the store is cleared, so no device reads the store while it
    // empties.
    m_objThread.quit();
    m_objThread.wait(5000);
    ClearProjectCfg();
}

void TestRegMap::init()
{
    // The configuration and the live values are cleared by separate calls. A value left from the
    // test before could otherwise be shown for a newly seeded device.
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    // Some tests switch to the normal user and do not switch back; this line undoes that for the
    // next test, even if one stopped halfway.
    SetUserType(USER_TYPE_ADMIN);
    // Three devices in one text, parted by semicolons: a master, a slave and a host. The IDs come
    // back in that order, and the three lines below depend on it.
    const QList<quint32> objIDs = storefixture::SeedDevices("M NET2 1; S NET3 1; H Tank");
    m_nMaster = objIDs.at(0);
    m_nSlave = objIDs.at(1);
    m_nHost = objIDs.at(2);
}

void TestRegMap::areaNotations_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nBlock");
    const int H = DATA_BLOCK_HOLDING_REGS, I = DATA_BLOCK_INPUT_REGS, C = DATA_BLOCK_COILS,
              D = DATA_BLOCK_DISCRETE_INPUTS;
    QTest::newRow("holding register") << "Holding Register" << H;
    QTest::newRow("holding registers") << "holding registers" << H;
    QTest::newRow("table word") << "Holding Reg." << H;
    QTest::newRow("chinese") << QString::fromUtf8("保持寄存器") << H;
    // The leading digit names the area in the usual Modbus way: 0 coils, 1 discrete inputs, 3
    // input registers, 4 holding registers. In an area cell "4x", "40001" and "400001" all say no
    // more than that; the number in them is not taken for an address.
    QTest::newRow("4x") << "4X" << H;
    QTest::newRow("40001") << "40001" << H;
    QTest::newRow("400001") << "400001" << H;
    QTest::newRow("HR") << "HR" << H;
    QTest::newRow("FC03") << "FC03" << H;
    QTest::newRow("input register") << "input_register" << I;
    QTest::newRow("3x") << "3x" << I;
    QTest::newRow("30001") << "30001" << I;
    QTest::newRow("input chinese") << QString::fromUtf8("输入寄存器") << I;
    QTest::newRow("coil") << "Coil" << C;
    QTest::newRow("0x") << "0x" << C;
    QTest::newRow("00001") << "00001" << C;
    QTest::newRow("coils chinese") << QString::fromUtf8("线圈") << C;
    QTest::newRow("discrete input") << "Discrete Inputs" << D;
    QTest::newRow("1x") << "1x" << D;
    QTest::newRow("10001") << "10001" << D;
    // -1 stands for an area that could not be read. "holding" alone is not accepted for "holding
    // register", 2 is the digit of no area, and an empty cell is not given a default here: that is
    // the business of the area rule when the whole map is planned.
    QTest::newRow("unknown") << "holding" << -1;
    QTest::newRow("2x") << "2x" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRegMap::areaNotations()
{
    QFETCH(QString, strText);
    QFETCH(int, nBlock);
    // 99 is no area's number. If the function reported success without setting its result, the
    // comparison would fail instead of passing on a leftover 0, which is a real area.
    quint16 nRead = 99;
    QCOMPARE(ReadMapArea(strText, nRead) ? int(nRead) : -1, nBlock);
}

// nArea is what the area column says, N if there is none; nBase is the number the first address
// has. The last two columns are compared for readable addresses alone, so in the other rows they
// are filler.
void TestRegMap::addressNotations_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nArea");
    QTest::addColumn<bool>("bModicon");
    QTest::addColumn<int>("nBase");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<int>("nAddr");
    QTest::addColumn<int>("nBlock");
    const int H = DATA_BLOCK_HOLDING_REGS, I = DATA_BLOCK_INPUT_REGS, C = DATA_BLOCK_COILS,
              D = DATA_BLOCK_DISCRETE_INPUTS, N = MAP_NO_BLOCK;
    const int OK = MAP_ADDR_OK, RANGE = MAP_ADDR_OUT_OF_RANGE, BAD = MAP_ADDR_UNREADABLE;
    QTest::newRow("decimal") << "17" << H << false << 0 << OK << 17 << H;
    QTest::newRow("decimal from 1") << "17" << H << false << 1 << OK << 16 << H;
    QTest::newRow("0 from 1") << "0" << H << false << 1 << RANGE << 0 << H;
    QTest::newRow("65535") << "65535" << H << false << 0 << OK << 65535 << H;
    // 65536 shows both ends of the range. Counted from 0 it is one past the last address; counted
    // from 1 it is the last one, 65535. The range is therefore judged after the base is taken off.
    QTest::newRow("65536") << "65536" << H << false << 0 << RANGE << 0 << H;
    QTest::newRow("65536 from 1") << "65536" << H << false << 1 << OK << 65535 << H;
    QTest::newRow("70000") << "70000" << N << false << 0 << RANGE << 0 << N;
    QTest::newRow("hex") << "0x1A" << H << false << 0 << OK << 26 << H;
    QTest::newRow("hex from 1") << "0X1a" << H << false << 1 << OK << 25 << H;
    // The form with a trailing H is read as hex without a 0x in front: 001AH is 26, the same as
    // 0x1A two rows above.
    QTest::newRow("table hex") << "001AH" << H << false << 0 << OK << 26 << H;
    QTest::newRow("5-digit plain from 0") << "40011" << H << false << 0 << OK << 40011 << H;
    QTest::newRow("5-digit plain without area") << "40011" << N << false << 0 << OK << 40011 << N;
    // In this notation the first digit gives the area and the rest counts from 1: 40011 is holding
    // registers, 11 - 1 = 10. The base of 0 passed here does not enter into it.
    QTest::newRow("Modicon holding") << "40011" << N << true << 0 << OK << 10 << H;
    QTest::newRow("Modicon input") << "30001" << N << true << 0 << OK << 0 << I;
    QTest::newRow("Modicon coil") << "00005" << N << true << 0 << OK << 4 << C;
    QTest::newRow("Modicon discrete") << "10002" << N << true << 0 << OK << 1 << D;
    QTest::newRow("Modicon in its area") << "40011" << H << true << 0 << OK << 10 << H;
    // The area column says input registers and the number belongs to holding registers, so the
    // column wins. The whole number is then plain and still counts from 1: 40011 - 1 = 40010.
    QTest::newRow("Modicon of another area counts from 1") << "40011" << I << true << 0 << OK << 40010 << I;
    QTest::newRow("Modicon plain number counts from 1") << "5" << C << true << 0 << OK << 4 << C;
    QTest::newRow("Modicon 6-digit") << "400011" << N << true << 0 << OK << 10 << H;
    // Five digits reach number 9999 within an area; six digits cover the whole space, with 465536
    // as its last register, 65535.
    QTest::newRow("Modicon 6-digit last") << "465536" << N << true << 0 << OK << 65535 << H;
    // Taken as notation this would be number 0 of the holding registers, which does not exist when
    // counting from 1. It is read as a plain number instead, 40000 - 1 = 39999.
    QTest::newRow("Modicon 40000 is plain") << "40000" << H << true << 0 << OK << 39999 << H;
    QTest::newRow("7 digits") << "4000011" << N << true << 0 << RANGE << 0 << N;
    // A sign makes the text unreadable, not out of range, so the reader of the map gets a
    // different reason for -1 than for 70000.
    QTest::newRow("negative") << "-1" << H << false << 0 << BAD << 0 << H;
    QTest::newRow("word") << "abc" << H << false << 0 << BAD << 0 << H;
    QTest::newRow("blanks") << " 12 " << H << false << 0 << OK << 12 << H;
}

void TestRegMap::addressNotations()
{
    QFETCH(QString, strText);
    QFETCH(int, nArea);
    QFETCH(bool, bModicon);
    QFETCH(int, nBase);
    QFETCH(int, nResult);
    QFETCH(int, nAddr);
    QFETCH(int, nBlock);
    quint16 nRead = 0;
    // Starts as the area column's value. ReadMapAddress can set it through the pointer when the
    // number itself names the area, as 40011 does without an area column.
    int nReadBlock = nArea;
    QCOMPARE(int(ReadMapAddress(strText, nArea, bModicon, nBase, nRead, &nReadBlock)), nResult);
    if (nResult == MAP_ADDR_OK) {
        QCOMPARE(int(nRead), nAddr);
        QCOMPARE(nReadBlock, nBlock);
    }
}

void TestRegMap::typeNotations_data()
{
    // The expected text packs a whole MAP_TYPE_S: "2 2 F - -" is transfer type 2 in two registers,
    // size fixed, neither bit nor string. A Q in third place means that a quantity column may
    // change the size.
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strType");   // transfer type, size, fixed, bit, text; empty: unknown
    QTest::newRow("bit") << "bit" << "4 1 F B -";
    QTest::newRow("bool") << "BOOL" << "4 1 F B -";
    QTest::newRow("int16") << "int16" << "0 1 F - -";
    QTest::newRow("INT16 upper") << "INT16" << "0 1 F - -";
    QTest::newRow("uint16") << "uint16" << "1 1 F - -";
    QTest::newRow("word") << "WORD" << "1 1 F - -";
    QTest::newRow("int32") << "int32" << "0 2 F - -";
    QTest::newRow("dword") << "DWORD" << "1 2 F - -";
    QTest::newRow("int64") << "int64" << "0 4 F - -";
    QTest::newRow("uint64") << "uint64" << "1 4 F - -";
    QTest::newRow("float32") << "float32" << "2 2 F - -";
    QTest::newRow("real") << "REAL" << "2 2 F - -";
    QTest::newRow("float64") << "float64" << "2 4 F - -";
    QTest::newRow("double") << "double" << "2 4 F - -";
    // The words of the table's own type column name a kind and not a width. "INT" starts at one
    // register and leaves the size open, so INT with quantity 2 makes a 32-bit integer, whereas
    // "int16" is one register whatever else the line says.
    QTest::newRow("table INT") << "INT" << "0 1 Q - -";
    QTest::newRow("table Float") << "Float" << "2 2 Q - -";
    QTest::newRow("table Bytes") << "Bytes" << "3 1 Q - -";
    QTest::newRow("table BIT") << "BIT" << "4 1 F B -";
    QTest::newRow("chinese UINT") << QString::fromUtf8("无符号整数") << "1 1 Q - -";
    QTest::newRow("chinese Float") << QString::fromUtf8("浮点数") << "2 2 Q - -";
    QTest::newRow("string") << "string" << "3 1 Q - S";
    // A misspelt name and a width the map has no type for both give the empty text, that is, not
    // read. The reader does not fall back to a near match, so a typing error is reported instead
    // of becoming some other type.
    QTest::newRow("misspelt") << "flaot32" << "";
    QTest::newRow("int8") << "int8" << "";
}

void TestRegMap::typeNotations()
{
    QFETCH(QString, strText);
    QFETCH(QString, strType);
    MAP_TYPE_S stType;
    const bool bRead = ReadMapType(strText, stType);
    const QString strRead = bRead ? QString("%1 %2 %3 %4 %5")
                                        .arg(stType.nPrtcType)
                                        .arg(stType.nSize)
                                        .arg(stType.bFixedSize ? "F" : "Q")
                                        .arg(stType.bBit ? "B" : "-")
                                        .arg(stType.bString ? "S" : "-")
                                  : QString();
    QCOMPARE(strRead, strType);
}

// A is the most significant byte and each pair of letters is one register. Swapping bytes turns
// each pair round, ABCD to BADC; swapping words reverses the order of the registers, so four of
// them give GHEFCDAB; both together give the letters backwards.
void TestRegMap::byteOrderLettersBothWays_data()
{
    QTest::addColumn<int>("nPrtcType");
    QTest::addColumn<int>("nSize");
    QTest::addColumn<int>("nByteOder");
    QTest::addColumn<int>("nWordOder");
    QTest::addColumn<QString>("strLetters");
    QTest::newRow("uint16") << int(PRTC_TYPE_UINT) << 1 << 0 << 0 << "AB";
    QTest::newRow("uint16 swapped") << int(PRTC_TYPE_UINT) << 1 << 1 << 0 << "BA";
    QTest::newRow("int32 big") << int(PRTC_TYPE_INT) << 2 << 0 << 0 << "ABCD";
    QTest::newRow("int32 bytes swapped") << int(PRTC_TYPE_INT) << 2 << 1 << 0 << "BADC";
    QTest::newRow("float32 words swapped") << int(PRTC_TYPE_FLOAT) << 2 << 0 << 1 << "CDAB";
    QTest::newRow("float32 little") << int(PRTC_TYPE_FLOAT) << 2 << 1 << 1 << "DCBA";
    QTest::newRow("float64 big") << int(PRTC_TYPE_FLOAT) << 4 << 0 << 0 << "ABCDEFGH";
    QTest::newRow("int64 bytes swapped") << int(PRTC_TYPE_INT) << 4 << 1 << 0 << "BADCFEHG";
    QTest::newRow("uint64 words swapped") << int(PRTC_TYPE_UINT) << 4 << 0 << 1 << "GHEFCDAB";
    QTest::newRow("float64 little") << int(PRTC_TYPE_FLOAT) << 4 << 1 << 1 << "HGFEDCBA";
}

void TestRegMap::byteOrderLettersBothWays()
{
    QFETCH(int, nPrtcType);
    QFETCH(int, nSize);
    QFETCH(int, nByteOder);
    QFETCH(int, nWordOder);
    QFETCH(QString, strLetters);
    DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, quint16(nSize), 0,
                                                        quint16(16 * nSize));
    stData.PrtcTYPE = quint16(nPrtcType);
    stData.ByteOder = quint16(nByteOder);
    stData.WordOder = quint16(nWordOder);
    // The letters are made from the record first and then read back in lower case, so one row
    // checks the writer, the reader and that case does not matter.
    QCOMPARE(MapByteOrderText(stData), strLetters);
    MAP_ORDER_S stOrder;
    QVERIFY(ReadMapByteOrder(strLetters.toLower(), stOrder));
    QCOMPARE(stOrder.nByteOder, nByteOder);
    // Two letters describe a single register and say nothing about the order of words. The reader
    // answers -1 for "not said" rather than 0, which would be a statement of its own.
    QCOMPARE(stOrder.nWordOder, nSize == 1 ? -1 : nWordOder);
    // The number of letters comes back as a byte count, 2 for AB and 8 for ABCDEFGH, so the
    // letters can be checked against the size of the type.
    QCOMPARE(stOrder.nBytes, 2 * nSize);
}

void TestRegMap::headersInBothLanguagesAndAnyCase_data()
{
    QTest::addColumn<QString>("strHeader");
    QTest::addColumn<int>("nColumn");
    QTest::newRow("Name") << "Name" << int(RMC_NAME);
    QTest::newRow("name chinese") << QString::fromUtf8("名称") << int(RMC_NAME);
    // Blanks round the title do not count, and an underscore passes for the blank in data_type
    // below. "Tag Name" is a second word for the name column; the titles of the data table itself,
    // such as Addr. and Trans. Type, are taken too.
    QTest::newRow("Tag Name") << " Tag Name " << int(RMC_NAME);
    QTest::newRow("AREA") << "AREA" << int(RMC_AREA);
    QTest::newRow("table Block") << "Block" << int(RMC_AREA);
    QTest::newRow("area chinese") << QString::fromUtf8("区域") << int(RMC_AREA);
    QTest::newRow("Addr.") << "Addr." << int(RMC_ADDRESS);
    QTest::newRow("address chinese") << QString::fromUtf8("地址") << int(RMC_ADDRESS);
    QTest::newRow("data_type") << "data_type" << int(RMC_TYPE);
    QTest::newRow("Trans. Type") << "Trans. Type" << int(RMC_TYPE);
    QTest::newRow("type chinese") << QString::fromUtf8("数据类型") << int(RMC_TYPE);
    QTest::newRow("Byte Order") << "byte order" << int(RMC_BYTE_ORDER);
    QTest::newRow("byte order chinese") << QString::fromUtf8("字节序") << int(RMC_BYTE_ORDER);
    QTest::newRow("Gain") << "Gain" << int(RMC_SCALE);
    QTest::newRow("scale chinese") << QString::fromUtf8("比例") << int(RMC_SCALE);
    QTest::newRow("R/W") << "R/W" << int(RMC_ACCESS);
    QTest::newRow("read/write chinese") << QString::fromUtf8("读写") << int(RMC_ACCESS);
    QTest::newRow("Enum Labels") << "Enum Labels" << int(RMC_ENUMS);
    QTest::newRow("Initial Value") << "initial value" << int(RMC_INITIAL);
    QTest::newRow("decimals chinese") << QString::fromUtf8("小数位") << int(RMC_DECIMALS);
    QTest::newRow("Description") << "Description" << int(RMC_DESCRIPTION);
    QTest::newRow("remark chinese") << QString::fromUtf8("备注") << int(RMC_DESCRIPTION);
    QTest::newRow("UI Type") << "UI Type" << int(RMC_DISPLAY);
    // -1 is a title that is not known. Such a column does not refuse the file; it is left out and
    // listed for the user, as columnsADeviceCannotUseAreListed checks with the same word.
    QTest::newRow("unknown") << "Colour" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRegMap::headersInBothLanguagesAndAnyCase()
{
    QFETCH(QString, strHeader);
    QFETCH(int, nColumn);
    QCOMPARE(FindRegMapColumn(strHeader), nColumn);
}

void TestRegMap::oneLineOfAMap_data()
{
    QTest::addColumn<int>("nDeviceType");
    QTest::addColumn<int>("nNotation");
    QTest::addColumn<int>("nAreaRule");
    QTest::addColumn<int>("nAddrOffset");
    QTest::addColumn<QString>("strMap");
    QTest::addColumn<int>("nResult");
    // Added or replaced: Describe() of the point; refused: the reason's message id.
    QTest::addColumn<QString>("strExpected");

    const int S = DEV_TYPE_MB_SLAVE, M = DEV_TYPE_MB_MASTER;
    const int ADD = REGMAP_ADDED, REP = REGMAP_REPLACED, REF = REGMAP_REFUSED;
    const int FROM_1 = REGMAP_FROM_1, BY_ACCESS = REGMAP_AREA_FROM_ACCESS;
    // Notation -1: the one the map is found in.
    const auto row = [](const char *pName, int nType, const QString &strMap, int nResult, const QString &strExpected,
                        int nNotation = -1, int nOffset = 0, int nAreaRule = REGMAP_AREA_HOLDING) {
        // The last three arguments have defaults, so most rows give just device type, map, result
        // and expected text. The notation is then the one found in the map, no offset is added,
        // and a line without an area falls to the rule that prefers holding registers.
        QTest::newRow(pName) << nType << nNotation << nAreaRule << nOffset << strMap << nResult << strExpected;
    };
    // Areas and addresses.
    row("area words", S, "Name,Area,Address\nP,Holding Register,3", ADD,
        "H3 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("input register 3x", S, "Name,Area,Address\nP,3x,3", ADD, "I3 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("coil", S, "Name,Area,Address\nP,coil,3", ADD, "C3 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // 10001 in the area column names the discrete inputs and nothing more. The address comes from
    // its own column and stays 3.
    row("discrete 10001 area", S, "Name,Area,Address\nP,10001,3", ADD,
        "D3 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // Without an area column the number 40011 settles notation and area together: holding
    // registers, 11 - 1 = 10. The six-digit 300012 below goes the same way to input register 11.
    row("5-digit without area", S, "Name,Address\nP,40011", ADD, "H10 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("6-digit", S, "Name,Address\nP,300012", ADD, "I11 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("hex", S, "Name,Area,Address\nP,HR,0x20", ADD, "H32 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // The same address cell depends on the chosen base: 1 counted from 1 is register 0. In the
    // next row 0 counted from 1 lies before the first register and has a message of its own, apart
    // from the one for numbers past the end.
    row("from 1", S, "Name,Area,Address\nP,HR,1", ADD, "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--", FROM_1);
    row("0 from 1", S, "Name,Area,Address\nP,HR,0", REF, "1815", FROM_1);
    row("past 65535", S, "Name,Area,Address\nP,HR,70000", REF, "1814");
    row("unreadable address", S, "Name,Area,Address\nP,HR,12a", REF, "1813");
    row("no address", S, "Name,Area,Address\nP,HR,", REF, "1812");
    row("unknown area", S, "Name,Area,Address\nP,Holdng,1", REF, "1811");
    row("no area goes to holding registers", S, "Name,Address\nP,12", ADD,
        "H12 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // With no area given, the type decides: a bit goes to the coils, anything else to holding
    // registers. Read-only access does not move the point to another area under this rule; it is
    // noted on the point, as the "ro" of the next row shows.
    row("no area, bit goes to coils", S, "Name,Address,Data Type\nP,12,bit", ADD,
        "C12 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("no area, read only stays in holding registers", S, "Name,Address,R/W,Data Type\nP,5,R,float32", ADD,
        "H5 t2x2 b0+32 s0 o00 g1 f0 p2 [] v0 'P' u-- r-- k-- ro");
    // Under the access rule the read/write column has to pick the area. With neither column there
    // is nothing to go by, and the line is refused instead of guessed.
    row("no area nor access by the access rule", S, "Name,Address\nP,12", REF, "1810", -1, 0, BY_ACCESS);
    // Read only and not a bit gives an input register, writable and a bit gives a coil. The float
    // carries no "ro" mark, since its area cannot be written in any case.
    row("read-only float by the access rule", S, "Name,Address,R/W,Data Type\nP,5,R,float32", ADD,
        "I5 t2x2 b0+32 s0 o00 g1 f0 p2 [] v0 'P' u-- r-- k--", -1, 0, BY_ACCESS);
    row("writable bit by the access rule", S, "Name,Address,R/W,Data Type\nP,6,RW,bit", ADD,
        "C6 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k--", -1, 0, BY_ACCESS);
    // An input register cannot be written, so R/W contradicts the area and the line is refused.
    // The opposite, R on a holding register or coil, is a restriction the area does not have by
    // itself and is kept as the read-only mark.
    row("written input register", S, "Name,Area,Address,R/W\nP,IR,5,R/W", REF, "1827");
    row("read-only holding register", S, "Name,Area,Address,R/W\nP,HR,5,R", ADD,
        "H5 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k-- ro");
    row("read-only coil", S, "Name,Area,Address,Access\nP,Coils,6,RO", ADD,
        "C6 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k-- ro");
    row("read-only input register is as its area", S, "Name,Area,Address,R/W\nP,IR,5,R", ADD,
        "I5 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // One character over the limit of 1024. The unit is a harmless column, so it is the length
    // that refuses the line.
    row("a cell past 1024 characters", S, "Name,Area,Address,Unit\nP,HR,5," + QString(1025, 'u'), REF, "1931");
    // The offset is added before the range is checked: 65535 + 1 lies past the space. In the next
    // row the start fits, but a uint32 needs two registers and the second would be 65536. Both
    // give the same reason.
    row("past the space with offset", S, "Name,Area,Address,Data Type\nP,HR,65535,uint16", REF, "1833", -1, 1);
    row("past the space with size", S, "Name,Area,Address,Data Type\nP,HR,65535,uint32", REF, "1833");
    // Types.
    row("int32", S, "Name,Area,Address,Data Type\nP,HR,0,int32", ADD,
        "H0 t0x2 b0+32 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("uint64", S, "Name,Area,Address,Data Type\nP,HR,0,uint64", ADD,
        "H0 t1x4 b0+64 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // A float without further columns is shown as a float with two decimals, while an integer gets
    // the decimal display without decimals.
    row("float64", S, "Name,Area,Address,Data Type\nP,HR,0,float64", ADD,
        "H0 t2x4 b0+64 s0 o00 g1 f0 p2 [] v0 'P' u-- r-- k--");
    row("table INT with quantity", S, "Name,Area,Address,Trans. Type,Quantity\nP,HR,0,INT,2", ADD,
        "H0 t0x2 b0+32 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("string of 5 registers", S, "Name,Area,Address,Data Type,Quantity\nP,HR,0,string,5", ADD,
        "H0 t3x5 b0+80 s5 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // A bit in a register area is not stored with the bit type: it becomes a uint16 point that
    // covers one bit, here bit 3. The bit field below works the same way with four bits from bit
    // 4.
    row("bit of a register", S, "Name,Area,Address,Data Type,Bit Offset\nP,HR,4,bit,3", ADD,
        "H4 t1x1 b3+1 s1 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("bit field", S, "Name,Area,Address,Data Type,Bit Offset,Bit Count\nP,HR,4,uint16,4,4", ADD,
        "H4 t1x1 b4+4 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("misspelt type", S, "Name,Area,Address,Data Type\nP,HR,0,flaot32", REF, "1816");
    row("float in coils", S, "Name,Area,Address,Data Type\nP,Coils,0,float32", REF, "1817");
    // The name int32 fixes two registers, so a quantity of 3 contradicts it. The table's word
    // Float leaves the size open, yet a float has no form in three registers, and the next row
    // gets the same reason.
    row("int32 of 3 registers", S, "Name,Area,Address,Data Type,Quantity\nP,HR,0,int32,3", REF, "1818");
    row("Float of 3 registers", S, "Name,Area,Address,Data Type,Quantity\nP,HR,0,Float,3", REF, "1818");
    // A Modbus request writes at most 123 registers and reads at most 125. So 124 are too many for
    // a holding register point, while 125 are accepted for an input register point, which is read
    // and not written.
    row("124 holding registers", S, "Name,Area,Address,Data Type,Quantity\nP,HR,0,bytes,124", REF, "1819");
    row("125 input registers", S, "Name,Area,Address,Data Type,Quantity\nP,IR,0,bytes,125", ADD,
        "I0 t3x125 b0+2000 s4 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("bits of a float", S, "Name,Area,Address,Data Type,Bit Count\nP,HR,0,float32,8", REF, "1840");
    row("bit offset past the register", S, "Name,Area,Address,Data Type,Bit Offset\nP,HR,0,uint16,16", REF, "1831");
    // Offset 8 and count 9 end at bit 17 of a 16-bit register. Each number would be allowed alone;
    // it is their sum that is refused. The row above fails by its offset alone, as the last bit is
    // 15.
    row("bit count past the register", S, "Name,Area,Address,Data Type,Bit Offset,Bit Count\nP,HR,0,uint16,8,9",
        REF, "1832");
    // Byte and word orders.
    row("CDAB", S, "Name,Area,Address,Data Type,Byte Order\nP,HR,0,float32,CDAB", ADD,
        "H0 t2x2 b0+32 s0 o01 g1 f0 p2 [] v0 'P' u-- r-- k--");
    row("GHEFCDAB", S, "Name,Area,Address,Data Type,Byte Order\nP,HR,0,int64,GHEFCDAB", ADD,
        "H0 t0x4 b0+64 s2 o01 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("BA", S, "Name,Area,Address,Data Type,Byte Order\nP,HR,0,uint16,ba", ADD,
        "H0 t1x1 b0+16 s2 o10 g1 f0 p0 [] v0 'P' u-- r-- k--");
    row("table words", S,
        "Name,Area,Address,Data Type,Byte Order,Word Order\nP,HR,0,uint32,Little-Endian," + QString::fromUtf8("小端"),
        ADD, "H0 t1x2 b0+32 s2 o11 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // Four letters describe two registers and a uint16 has one. In the next row the number of
    // letters fits an int64, but EFGHABCD exchanges the two halves and keeps the words within them
    // in order, which a byte swap and a word swap cannot express.
    row("four letters on 16 bits", S, "Name,Area,Address,Data Type,Byte Order\nP,HR,0,uint16,ABCD", REF, "1821");
    row("order no value has", S, "Name,Area,Address,Data Type,Byte Order\nP,HR,0,int64,EFGHABCD", REF, "1820");
    row("unknown word order", S, "Name,Area,Address,Data Type,Word Order\nP,HR,0,int32,middle", REF, "1822");
    // Scale, offset, unit, decimals, display, enumerations, range.
    row("scale makes a float display", S, "Name,Area,Address,Data Type,Scale,Offset,Unit\nP,HR,0,int16,0.1,-40,C",
        ADD, "H0 t0x1 b0+16 s0 o00 g0.1 f-40 p1 [] v0 'P' uC r-- k--");
    // The semicolon parts the cells here, which leaves the comma free as decimal sign: 0,25 is
    // read as 0.25. In a file parted by commas the same characters would be two cells.
    row("decimal comma", S, "Name;Area;Address;Data Type;Scale;Decimals\nP;HR;0;int16;0,25;3", ADD,
        "H0 t0x1 b0+16 s0 o00 g0.25 f0 p3 [] v0 'P' u-- r-- k--");
    row("scale no number", S, "Name,Area,Address,Scale\nP,HR,0,x", REF, "1823");
    row("decimals 20", S, "Name,Area,Address,Decimals\nP,HR,0,20", REF, "1824");
    // A scaled value has a fraction that a hex display has no place for, so a scale next to such a
    // display is a contradiction. The same holds for decimals beside the decimal integer display
    // in the next row.
    row("scale on a hex display", S, "Name,Area,Address,Scale,UI Type\nP,HR,0,0.1,HEX Integer", REF, "1850");
    row("decimals on a dec display", S, "Name,Area,Address,Decimals,UI Type\nP,HR,0,2,DEC", REF, "1851");
    row("epoch display", S, "Name,Area,Address,Data Type,UI Type\nP,HR,0,uint32,Epoch Sec.", ADD,
        "H0 t1x2 b0+32 s6 o00 g1 f0 p0 [] v0 'P' u-- r-- k--");
    // Epoch seconds are accepted for a uint32 in the row above. One 16-bit register is refused.
    row("epoch on 16 bits", S, "Name,Area,Address,Data Type,UI Type\nP,HR,0,int16,Epoch Sec.", REF, "1830");
    row("unknown display", S, "Name,Area,Address,UI Type\nP,HR,0,Roman", REF, "1829");
    // Labels alone switch the display to enumeration, and without an initial value the first
    // label, Off, becomes the fixed value.
    row("enum labels", S, "Name,Area,Address,Enum Labels\nP,HR,0,0=Off;1=On", ADD,
        "H0 t1x1 b0+16 s7 o00 g1 f0 p0 [0=Off;1=On] vOff 'P' u-- r-- k--");
    // The initial value 1 is looked up among the labels and stored as its name, On. The second
    // item also shows that a colon may stand for the equals sign and that blanks round it are
    // dropped.
    row("enum initial by value", S, "Name,Area,Address,Enum Labels,Initial Value\nP,HR,0,0=Off; 1 : On,1", ADD,
        "H0 t1x1 b0+16 s7 o00 g1 f0 p0 [0=Off;1=On] vOn 'P' u-- r-- k--");
    row("enum labels unreadable", S, "Name,Area,Address,Enum Labels\nP,HR,0,Off;On", REF, "1825");
    row("range", S, "Name,Area,Address,Range\nP,HR,0,0-100", ADD, "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r0-100 k--");
    // Simulation of a slave.
    row("initial float", S, "Name,Area,Address,Data Type,Initial Value\nP,HR,0,float32,12.5", ADD,
        "H0 t2x2 b0+32 s0 o00 g1 f0 p2 [] v12.5 'P' u-- r-- k--");
    row("initial with a decimal comma", S, "Name;Area;Address;Data Type;Initial Value\nP;HR;0;float32;12,5", ADD,
        "H0 t2x2 b0+32 s0 o00 g1 f0 p2 [] v12.5 'P' u-- r-- k--");
    // 70000 is over 65535, the largest value of a uint16. The check is against the point's own
    // type, so the same text would pass for a uint32.
    row("initial too big", S, "Name,Area,Address,Data Type,Initial Value\nP,HR,0,uint16,70000", REF, "1834");
    row("initial no number", S, "Name,Area,Address,Data Type,Initial Value\nP,HR,0,int16,abc", REF, "1834");
    row("strategy", S, "Name,Area,Address,Strategy\nP,HR,0,Sine Wave", ADD,
        "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v~3 'P' u-- r-- k--");
    row("strategy chinese", S, "Name,Area,Address,Strategy\nP,HR,0," + QString::fromUtf8("正弦波"), ADD,
        "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v~3 'P' u-- r-- k--");
    row("learnt mark", S, "Name,Area,Address,Learnt\nP,HR,0,yes", ADD,
        "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'P' u-- r-- k-- learnt");
    row("unknown learnt mark", S, "Name,Area,Address,Learnt\nP,HR,0,maybe", REF, "1839");
    row("unknown strategy", S, "Name,Area,Address,Strategy\nP,HR,0,Wobble", REF, "1828");
    // The line hits the device's float at 100, which follows a sine. A value given without a
    // strategy means that this value shall be served, so the strategy turns to fixed; word order,
    // unit and decimals stay as the point had them.
    row("a value makes a simulated point fixed", S, "Name,Area,Address,Initial Value\nP,HR,100,2.5", REP,
        "H100 t2x2 b0+32 s0 o01 g1 f0 p2 [] v2.5 'P' ukPa r-- k--");
    // With both columns filled the strategy decides, and the value does not turn the point back to
    // fixed: the description shows strategy 1 and no value.
    row("a strategy beside a value wins", S, "Name,Area,Address,Strategy,Initial Value\nP,HR,100,Line,2.5", REP,
        "H100 t2x2 b0+32 s0 o01 g1 f0 p2 [] v~1 'P' ukPa r-- k--");
    // A line over a point of the device replaces it and keeps what it does not say.
    row("replaces the point at its place", S, "Name,Area,Address,Unit\nNew,HR,100,bar", REP,
        "H100 t2x2 b0+32 s0 o01 g1 f0 p2 [] v~3 'New' ubar r-- k--");
    // A map without a name column says nothing about the name, so the old one stays, while the
    // unit it does give is taken over.
    row("replacing keeps a master's name", M, "Area,Address,Unit\nHR,100,bar", REP,
        "H100 t2x2 b0+32 s0 o01 g1 f0 p2 [] v~3 'Old' ubar r-- k--");
    row("replaced coil", S, "Name,Area,Address\nC,0x,5", REP, "C5 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'C' u-- r-- k--");
    // A name has to stay on one line in the table, so the line break inside the quoted cell is
    // dropped and the two halves are joined without a blank.
    row("name with a line break", S, "Name,Area,Address\n\"Two\nlines\",HR,0", ADD,
        "H0 t1x1 b0+16 s2 o00 g1 f0 p0 [] v0 'Twolines' u-- r-- k--");
}

void TestRegMap::oneLineOfAMap()
{
    QFETCH(int, nDeviceType);
    QFETCH(int, nNotation);
    QFETCH(int, nAreaRule);
    QFETCH(int, nAddrOffset);
    QFETCH(QString, strMap);
    QFETCH(int, nResult);
    QFETCH(QString, strExpected);
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = nDeviceType;
    stOptions.nNotation = nNotation;
    stOptions.nAreaRule = nAreaRule;
    stOptions.nAddrOffset = qint16(nAddrOffset);
    // Planning compares the line with the two points of SlavePoints and touches no store, so the
    // rows do not affect each other.
    const REGMAP_PLAN_S stPlan = PlanOf(strMap, SlavePoints(), stOptions);
    QVERIFY2(stPlan.strError.isEmpty(), qPrintable(stPlan.strError));
    QCOMPARE(stPlan.lstLines.size(), 1);
    const REGMAP_LINE_S &stLine = stPlan.lstLines.first();
    QCOMPARE(stLine.nLine, 2);
    // For a refused line strExpected holds a message number. The start of the reason is compared,
    // as the cell that caused it may follow the message text.
    if (nResult == REGMAP_REFUSED) {
        QVERIFY2(stLine.strReason.startsWith(GetMsgText(strExpected.toInt())), qPrintable(stLine.strReason));
        QCOMPARE(int(stLine.enResult), nResult);
        QVERIFY(stPlan.lstPoints.isEmpty());
        return;
    }
    QVERIFY2(stLine.strReason.isEmpty(), qPrintable(stLine.strReason));
    QCOMPARE(int(stLine.enResult), nResult);
    QCOMPARE(Describe(stLine.stData), strExpected);
    QCOMPARE(stPlan.lstPoints.size(), 1);
    // A replacing point takes over the ID of the one at its place, 7 for the float and 9 for the
    // coil, so whatever refers to that ID still finds it. A new point has ID 0 until it is
    // imported and the store gives it one.
    if (nResult == REGMAP_REPLACED)
        QVERIFY(stLine.stData.ID == 7 || stLine.stData.ID == 9);
    else
        QCOMPARE(stLine.stData.ID, 0u);
}

void TestRegMap::refusedLinesKeepTheirNumbers()
{
    // The reasons below are compared as English texts, so the language is set before the plan is
    // made.
    LanguageScope objLanguage(1);
    // A quoted name over two lines, an empty line and a line of separators
    // only: the numbers are those an editor shows.
    const QString strMap = "Name,Area,Address,Data Type\n"             // 1
                           "\"Pump\nspeed\",HR,0,uint16\n"              // 2-3
                           "\n"                                         // 4
                           "Bad,HR,70000,uint16\n"                      // 5
                           ",,,\n"                                      // 6
                           "Typo,HR,2,flaot32\r\n"                      // 7
                           "Fine,HR,2,uint16\r\n"                       // 8
                           "Twice,HR,2,int16\n";                        // 9
    REGMAP_OPTIONS_S stOptions;
    const REGMAP_PLAN_S stPlan = PlanOf(strMap, {}, stOptions);
    QStringList lstRefused;
    QList<int> lstAccepted;
    for (const REGMAP_LINE_S &stLine : stPlan.lstLines) {
        if (stLine.enResult == REGMAP_REFUSED)
            lstRefused << QString("line %1: %2").arg(stLine.nLine).arg(stLine.strReason);
        else
            lstAccepted << stLine.nLine;
    }
    QCOMPARE(lstAccepted, QList<int>({2, 8}));
    QCOMPARE(lstRefused, QStringList({"line 5: address out of 0 to 65535: 70000", "line 7: unknown type: flaot32",
                                      "line 9: same place as line: 8"}));
    QCOMPARE(stPlan.nRefused, 3);
    QCOMPARE(stPlan.nAdded, 2);
}

void TestRegMap::overlapsAreReportedNotMerged_data()
{
    QTest::addColumn<bool>("bReplaceAll");
    QTest::addColumn<QStringList>("lstOverlaps");
    QTest::newRow("joining the device's points")
        << false
        << QStringList{"2 overlaps line: 3", "3 overlaps line: 2", "4 overlaps line: 6", "5 -",
                       "6 overlaps line: 4", "7 overlaps the device's point: Old (Holding Reg. 100)"};
    QTest::newRow("taking the place of all") << true
                                             << QStringList{"2 overlaps line: 3", "3 overlaps line: 2",
                                                            "4 overlaps line: 6", "5 -", "6 overlaps line: 4", "7 -"};
}

void TestRegMap::overlapsAreReportedNotMerged()
{
    QFETCH(bool, bReplaceAll);
    QFETCH(QStringList, lstOverlaps);
    // The expected reasons name lines and areas in English.
    LanguageScope objLanguage(1);
    const QString strMap = "Name,Area,Address,Data Type,Bit Offset,Bit Count\n"
                           "Long,HR,0,uint32,,\n"       // 2: registers 0 and 1
                           "Short,HR,1,uint16,,\n"      // 3: register 1
                           "Low,HR,10,uint16,0,4\n"     // 4: bits 0-3 of 10
                           "Next,HR,10,uint16,4,4\n"    // 5: bits 4-7, beside line 4
                           "Across,HR,10,uint16,1,3\n"  // 6: bits 1-3
                           "Inside,HR,101,uint16,,\n";  // 7: in the device's float at 100
    REGMAP_OPTIONS_S stOptions;
    stOptions.bReplaceAll = bReplaceAll;
    const REGMAP_PLAN_S stPlan = PlanOf(strMap, SlavePoints(), stOptions);
    // An overlap is written as its reason, a line without one as a dash, so the two lists of
    // expectations can be compared whole.
    QStringList lstRead;
    for (const REGMAP_LINE_S &stLine : stPlan.lstLines)
        lstRead << QString("%1 %2").arg(stLine.nLine).arg(stLine.bOverlaps ? stLine.strReason : "-");
    QCOMPARE(lstRead, lstOverlaps);
    // An overlap is a remark and no refusal, so the six lines are added in both rows.
    QCOMPARE(stPlan.nAdded, 6);
    // The expected number is taken from the list itself: six lines less those that end in a dash,
    // so 5 when joining and 4 when replacing.
    QCOMPARE(stPlan.nOverlaps, lstOverlaps.size() - lstOverlaps.filter(" -").size());
    // No line sits exactly on a point of the device, so with bReplaceAll both old points go.
    QCOMPARE(stPlan.nRemoved, bReplaceAll ? 2 : 0);
}

void TestRegMap::columnsADeviceCannotUseAreListed()
{
    // Name appears twice on purpose. The first column of a kind counts and the second is listed as
    // ignored, so the point is called P and not Q.
    const QString strMap = "Name,Area,Address,Initial Value,Strategy,Colour,Description,Name\n"
                           "P,HR,0,5,Fixed,red,Pump speed,Q\n";
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = DEV_TYPE_MB_MASTER;
    REGMAP_PLAN_S stPlan = PlanOf(strMap, {}, stOptions);
    // A master polls its values and has no use for an initial value or a strategy. Colour is known
    // to no device. Description is known and noted by a flag of its own, so it is not in the list.
    QCOMPARE(stPlan.lstIgnored, QStringList({"Initial Value", "Strategy", "Colour", "Name"}));
    QVERIFY(stPlan.bDescriptions);
    QCOMPARE(stPlan.lstPoints.value(0).Name, QString("P"));
    stOptions.nDeviceType = DEV_TYPE_MB_SLAVE;
    stPlan = PlanOf(strMap, {}, stOptions);
    QCOMPARE(stPlan.lstIgnored, QStringList({"Colour", "Name"}));
    QCOMPARE(stPlan.lstPoints.value(0).VALUE.Coef_a, QString("5"));
    stOptions.nDeviceType = DEV_TYPE_HOST;
    stPlan = PlanOf(strMap, {}, stOptions);
    // A host point has neither area nor address. Its initial value is not ignored but goes to the
    // command value, where a slave's goes to the first coefficient of its simulation.
    QCOMPARE(stPlan.lstIgnored, QStringList({"Area", "Address", "Strategy", "Colour", "Name"}));
    QCOMPARE(stPlan.lstPoints.value(0).CmdValue, QString("5"));
}

void TestRegMap::wholeFileRefusals_data()
{
    QTest::addColumn<int>("nDeviceType");
    QTest::addColumn<QString>("strMap");
    QTest::addColumn<int>("nMsgID");
    QTest::newRow("no header") << int(DEV_TYPE_MB_SLAVE) << "1,2,3\n4,5,6\n" << 1804;
    QTest::newRow("empty") << int(DEV_TYPE_MB_SLAVE) << "" << 1804;
    QTest::newRow("no address column") << int(DEV_TYPE_MB_SLAVE) << "Name,Area\nP,HR\n" << 1805;
    QTest::newRow("host without names") << int(DEV_TYPE_HOST) << "Unit,Data Type\nC,float32\n" << 1806;
    QString strLong = "Name,Area,Address\n";
    // The loop runs one step past the limit and so makes the one record too many. The lines share
    // one place, which does not matter: the count refuses the file before any line is judged.
    for (int i = 0; i <= MAX_REGMAP_POINTS; ++i)
        strLong += "P,HR,1\n";
    QTest::newRow("too many records") << int(DEV_TYPE_MB_SLAVE) << strLong << 1807;
    QStringList lstWide({"Name", "Area", "Address"});
    // Ends with one column more than allowed, counting the three real ones.
    while (lstWide.size() <= MAX_REGMAP_COLUMNS)
        lstWide << QString("C%1").arg(lstWide.size());
    QTest::newRow("too many columns") << int(DEV_TYPE_MB_SLAVE) << lstWide.join(',') + "\nP,HR,1\n" << 1930;
    // The limit's number of characters after the header, so the text is over the limit by the
    // length of the header. It arrives as text and not as a file, which shows that pasted text is
    // measured too.
    QTest::newRow("pasted text past the limit")
        << int(DEV_TYPE_MB_SLAVE) << "Name,Area,Address\n" + QString(int(MAX_REGMAP_BYTES), 'x') << 1808;
}

namespace {

// The bytes of a text in UTF-16, with or without its mark.
QByteArray Utf16Bytes(const QString &strText, bool bLittle, bool bMark)
{
    // Built by hand and not by a codec, so byte order and mark can be chosen apart from each
    // other. Characters past the 16-bit range would go out as the two units QString holds for
    // them.
    QByteArray baBytes;
    if (bMark)
        baBytes = bLittle ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar ch : strText) {
        const char chLow = char(ch.unicode() & 0xFF);
        const char chHigh = char(ch.unicode() >> 8);
        baBytes.append(bLittle ? chLow : chHigh).append(bLittle ? chHigh : chLow);
    }
    return baBytes;
}

// The codec must be one that Qt was built with, as the result of codecForName is used at once.
QByteArray CodecBytes(const char *pCodec, const QString &strText)
{
    return QTextCodec::codecForName(pCodec)->fromUnicode(strText);
}

} // namespace

void TestRegMap::filesAsSpreadsheetsSaveThem_data()
{
    QTest::addColumn<QByteArray>("baFile");
    QTest::addColumn<int>("nEncoding");
    QTest::addColumn<QString>("strSeparator");
    QTest::addColumn<QStringList>("lstPoints");     // name and unit of each point read
    QTest::addColumn<int>("nFirstLine");            // of the first point
    const QString strLatin = QString::fromUtf8("Name,Area,Address,Unit\r\nTemp,HR,0,°C\r\nÜberlauf,HR,1,Üb\r\n");
    const QString strChinese = QString::fromUtf8("名称,区域,地址,单位\r\n温度,保持寄存器,0,°C\r\n泵速度,保持寄存器,1,转/分\r\n");
    const QStringList lstLatin({QString::fromUtf8("Temp °C"), QString::fromUtf8("Überlauf Üb")});
    const QStringList lstChinese({QString::fromUtf8("温度 °C"), QString::fromUtf8("泵速度 转/分")});
    const QStringList lstPlain({"P kPa"});
    QTest::newRow("blank first line") << QByteArray("\r\nName,Area,Address,Unit\r\nP,HR,1,kPa\r\n")
                                      << int(REGMAP_UTF8) << "," << lstPlain << 3;
    QTest::newRow("first line of spaces") << QByteArray("   \t\nName;Area;Address;Unit\nP;HR;1;kPa\n")
                                          << int(REGMAP_UTF8) << ";" << lstPlain << 3;
    QTest::newRow("first line of separators") << QByteArray(";;;\nName;Area;Address;Unit\nP;HR;1;kPa\n")
                                              << int(REGMAP_UTF8) << ";" << lstPlain << 3;
    QTest::newRow("sep=; of Excel") << QByteArray("sep=;\r\nName;Area;Address;Unit\r\nP;HR;1;kPa\r\n")
                                    << int(REGMAP_UTF8) << ";" << lstPlain << 3;
    // The header alone would say comma; the hint says semicolon.
    QTest::newRow("sep=; against the header") << QByteArray("sep=;\nName;Unit;Address;Notes a,b,c,d\nP;kPa;1;x\n")
                                              << int(REGMAP_UTF8) << ";" << lstPlain << 3;
    // A spreadsheet program may quote the hint when it saves it as a cell. The quotes are taken
    // off and the tab between them is the separator.
    QTest::newRow("sep in quotes") << QByteArray("\"sep=\t\"\nName\tArea\tAddress\tUnit\nP\tHR\t1\tkPa\n")
                                   << int(REGMAP_UTF8) << "\t" << lstPlain << 3;
    QTest::newRow("UTF-8") << strLatin.toUtf8() << int(REGMAP_UTF8) << "," << lstLatin << 2;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + strChinese.toUtf8() << int(REGMAP_UTF8) << ","
                                     << lstChinese << 2;
    // With a mark the byte order is stated. Without one, as in the row after it, it has to be
    // found from the bytes themselves.
    QTest::newRow("UTF-16LE with mark") << Utf16Bytes(strChinese, true, true) << int(REGMAP_UTF16LE) << ","
                                        << lstChinese << 2;
    QTest::newRow("UTF-16LE without mark") << Utf16Bytes(strLatin, true, false) << int(REGMAP_UTF16LE) << ","
                                           << lstLatin << 2;
    // ASCII in UTF-16 is valid UTF-8 but for its NULs.
    QTest::newRow("UTF-16LE of ASCII without mark")
        << Utf16Bytes("Name,Area,Address,Unit\r\nP,HR,1,kPa\r\n", true, false) << int(REGMAP_UTF16LE) << ","
        << lstPlain << 2;
    QTest::newRow("UTF-16BE with mark") << Utf16Bytes(strLatin, false, true) << int(REGMAP_UTF16BE) << ","
                                        << lstLatin << 2;
    QTest::newRow("UTF-16BE without mark") << Utf16Bytes(strChinese, false, false) << int(REGMAP_UTF16BE) << ","
                                           << lstChinese << 2;
    QTest::newRow("GB18030") << CodecBytes("GB18030", strChinese) << int(REGMAP_GB18030) << "," << lstChinese << 2;
    // The mark promises UTF-8 and the bytes after it are not valid UTF-8. The content decides, so
    // the file is read as GB18030 and the Chinese names come out right.
    QTest::newRow("UTF-8 mark before GB18030") << QByteArray("\xEF\xBB\xBF") + CodecBytes("GB18030", strChinese)
                                               << int(REGMAP_GB18030) << "," << lstChinese << 2;
    // °C is B0 43 in Windows-1252, a GBK pair but no GB2312 one.
    QTest::newRow("Windows-1252") << CodecBytes("windows-1252", strLatin) << int(REGMAP_WINDOWS1252) << ","
                                  << lstLatin << 2;
    // The accented letter is byte E9 and the comma after it 2C. 2C cannot be the second byte of a
    // GB18030 character, so one accent is enough to tell the two encodings apart.
    QTest::newRow("Windows-1252 of one accent") << CodecBytes("windows-1252", QString::fromUtf8("Name,Area,Address,Unit\nCafé,HR,1,kPa\n"))
                                                << int(REGMAP_WINDOWS1252) << "," << QStringList({QString::fromUtf8("Café kPa")}) << 2;
}

void TestRegMap::filesAsSpreadsheetsSaveThem()
{
    QFETCH(QByteArray, baFile);
    QFETCH(int, nEncoding);
    QFETCH(QString, strSeparator);
    QFETCH(QStringList, lstPoints);
    QFETCH(int, nFirstLine);
    // The encoding is asked for twice, once from the bytes alone and once from the object that
    // read them, so the finder and the reader are known to agree.
    QCOMPARE(int(CRegMapImport::FindEncoding(baFile)), nEncoding);
    CRegMapImport objMap;
    QVERIFY2(objMap.ReadBytes(baFile), qPrintable(objMap.Error()));
    QCOMPARE(objMap.Encoding(), nEncoding);
    QCOMPARE(objMap.Separator(), strSeparator.at(0));
    const REGMAP_PLAN_S stPlan = objMap.Plan({}, REGMAP_OPTIONS_S());
    // A wrong encoding or separator would mostly show as refused lines, so their reasons are
    // printed on failure.
    QVERIFY2(stPlan.nRefused == 0, qPrintable(RefusedLines(stPlan)));
    QStringList lstRead;
    for (const DEVICE_DATA_PARA_S &stData : stPlan.lstPoints)
        lstRead << stData.Name + ' ' + stData.Unit;
    QCOMPARE(lstRead, lstPoints);
    // The line numbers count the lines before the header.
    QCOMPARE(stPlan.lstLines.first().nLine, nFirstLine);

    // Another encoding chosen reads the file again in it.
    if (nEncoding == REGMAP_WINDOWS1252 && lstPoints.first().endsWith(QString::fromUtf8("°C"))) {
        // Reread gets no bytes, so the object must have kept those of the first reading. Read as
        // GB18030 the two bytes of °C melt into one other character; going back restores the unit,
        // which shows that the first text was not what got converted.
        QVERIFY(objMap.Reread(REGMAP_GB18030));
        QCOMPARE(objMap.Encoding(), int(REGMAP_GB18030));
        QVERIFY(objMap.Plan({}, REGMAP_OPTIONS_S()).lstPoints.first().Unit != QString::fromUtf8("°C"));
        QVERIFY(objMap.Reread(REGMAP_WINDOWS1252));
        QCOMPARE(objMap.Plan({}, REGMAP_OPTIONS_S()).lstPoints.first().Unit, QString::fromUtf8("°C"));
    }
}

void TestRegMap::notationOfTheWholeFile_data()
{
    QTest::addColumn<QString>("strMap");
    QTest::addColumn<int>("nFound");
    QTest::addColumn<int>("nNotation");     // -1: as found
    // The rule for lines without an area: holding registers, or picked by the read/write column.
    // It matters for the rows further down that have no area column.
    QTest::addColumn<int>("nAreaRule");
    QTest::addColumn<QString>("strPlaces"); // area letter and address of each line, or its refusal's message id
    const int M = REGMAP_MODICON, Z = REGMAP_FROM_0, O = REGMAP_FROM_1, F = REGMAP_AS_FOUND, HOLD = REGMAP_AREA_HOLDING,
              ACCESS = REGMAP_AREA_FROM_ACCESS;
    // Holding registers 0 to 65535 and 40001 among them: plain numbers.
    QString strFull = "Name,Area,Address\n";
    QStringList lstFull;
    // The numbers span the whole space. 0, 1 and 9999 are not of the form 4xxxx, so for this area
    // 40001 and 40002 are ordinary addresses like the rest and stay as they are.
    for (int nAddr : {0, 1, 9999, 40001, 40002, 65535}) {
        strFull += QString("P%1,hr,%1\n").arg(nAddr);
        lstFull << QString("H%1").arg(nAddr);
    }
    QTest::newRow("0-65535 with an area column") << strFull << Z << -1 << HOLD << lstFull.join(' ');
    // Each area is judged by its own numbers. Both holding register numbers begin with 4 and the
    // input register number with 3, so the file is in the notation: 40003 becomes 3 - 1 = 2.
    QTest::newRow("40001 with an area column") << "Name,Area,Address\nA,hr,40001\nB,hr,40003\nC,ir,30001\n" << M << -1
                                               << HOLD << "H0 H2 I0";
    QTest::newRow("40001 without an area column") << "Name,Address\nA,40001\nB,30002\nC,00003\nD,10004\n" << M << -1
                                                  << HOLD << "H0 I1 C2 D3";
    QTest::newRow("6-digit") << "Name,Address\nA,400001\nB,465536\n" << M << -1 << HOLD << "H0 H65535";
    // Area by area: holding registers in the notation, coils and input registers not.
    QTest::newRow("coils in the notation") << "Name,Area,Address\nA,hr,40001\nB,coil,00001\n" << M << -1 << HOLD
                                           << "H0 C0";
    // The coil is written 0, which is no number of the notation, so coils count from 0 while
    // holding registers keep the notation. No single notation describes the file, and the answer
    // is the mixed one, as found.
    QTest::newRow("coils from 0 beside 40001") << "Name,Area,Address\nA,hr,40001\nB,coil,0\n" << F << -1 << HOLD
                                               << "H0 C0";
    // 00002 alone would fit the notation, but the coil written 1 does not. One plain number makes
    // the whole area plain, and 00002 is then coil 2 and not coil 1.
    QTest::newRow("a coil without its zeros") << "Name,Area,Address\nA,hr,40001\nB,coil,1\nC,coil,00002\n" << F
                                              << -1 << HOLD << "H0 C1 C2";
    QTest::newRow("hex and plain areas beside 40001") << "Name,Area,Address\nA,hr,40001\nB,coil,2\nC,ir,0x10\n" << F
                                                      << -1 << HOLD << "H0 C2 I16";
    // 30001 stands in the holding register area, where numbers of the notation begin with 4. So
    // the area is plain, both numbers are kept whole, and with no other area left the file counts
    // from 0.
    QTest::newRow("a 30001 in holding registers") << "Name,Area,Address\nA,hr,40001\nB,hr,30001\n" << Z << -1 << HOLD
                                                  << "H40001 H30001";
    QTest::newRow("plain numbers from 1 are not Modicon") << "Name,Area,Address\nA,coil,1\nB,coil,2\n" << Z << -1
                                                          << HOLD << "C1 C2";
    // The second address has the letter O in place of a zero. It is refused as unreadable (1813)
    // and has no say in the notation, which the two sound lines settle.
    QTest::newRow("a typo decides nothing") << "Name,Address\nA,40001\nB,4O002\nC,30001\n" << M << -1 << HOLD
                                            << "H0 1813 I0";
    // A hex address is plain by nature and makes its area plain, so 40001 beside it is register
    // 40001.
    QTest::newRow("hex is plain") << "Name,Area,Address\nA,hr,40001\nB,hr,0x10\n" << Z << -1 << HOLD << "H40001 H16";
    // The user overrules what was found. 0 has no place when counting from 1 (1815), 1 becomes
    // register 0, and 40001 means register 0 as well, so its line is refused as a second point at
    // one place (1835).
    QTest::newRow("switched to Modicon") << strFull << Z << M << HOLD << "1815 H0 H9998 1835 H1 H65534";
    QTest::newRow("switched to from 1") << "Name,Area,Address\nA,hr,40001\nB,hr,1\n" << Z << O << HOLD << "H40000 H0";
    QTest::newRow("switched to from 0") << "Name,Address\nA,40001\nB,30002\n" << M << Z << HOLD << "H40001 H30002";
    // Without an area column: holding registers, or by the read/write column.
    const QString strNoArea = "Name,Address,R/W,Data Type\nA,0,R,uint16\nB,1,RW,uint16\nC,2,R,bit\nD,3,RW,bit\nE,4,,int16\n";
    QTest::newRow("0-based without an area column") << strNoArea << Z << -1 << HOLD << "H0 H1 C2 C3 H4";
    // Line by line: read-only uint16 to input register 0, writable to holding register 1,
    // read-only bit to discrete input 2, writable bit to coil 3. The last line leaves the access
    // cell empty and is refused with 1810.
    QTest::newRow("by the read/write column") << strNoArea << Z << -1 << ACCESS << "I0 H1 D2 C3 1810";
    // 7 names no area, so the rule sends it to the holding registers; it counts from 1 like the
    // rest of the notation and becomes 6.
    QTest::newRow("Modicon without area, plain line by the rule") << "Name,Address\nA,40001\nB,7\n" << Z << M << HOLD
                                                                  << "H0 H6";
}

void TestRegMap::notationOfTheWholeFile()
{
    QFETCH(QString, strMap);
    QFETCH(int, nFound);
    QFETCH(int, nNotation);
    QFETCH(int, nAreaRule);
    QFETCH(QString, strPlaces);
    CRegMapImport objMap;
    QVERIFY(objMap.ReadText(strMap));
    // What was found is a property of the text and is asked before the options come in; the option
    // can then replace it for the plan.
    QCOMPARE(objMap.FoundNotation(), nFound);
    REGMAP_OPTIONS_S stOptions;
    stOptions.nNotation = nNotation;
    stOptions.nAreaRule = nAreaRule;
    const REGMAP_PLAN_S stPlan = objMap.Plan({}, stOptions);
    QStringList lstPlaces;
    for (const REGMAP_LINE_S &stLine : stPlan.lstLines) {
        if (stLine.enResult == REGMAP_REFUSED) {
            // A refused line is written as its message number, which keeps the expected text free
            // of any language.
            const QString strID = QString::number(FindMsgIdOf(stLine.strReason));
            lstPlaces << strID;
            continue;
        }
        lstPlaces << QString("%1%2").arg(QChar("CDHI"[stLine.stData.BLOCK])).arg(stLine.stData.Addr);
    }
    QCOMPARE(lstPlaces.join(' '), strPlaces);
}

void TestRegMap::longCellsAndReasonsAreCut()
{
    // A cell of ten million characters refuses its line, and the reason
    // tells its length without holding it.
    const QString strCell(10 * 1024 * 1024, QLatin1Char('x'));
    // The first line carries the huge cell, the second a type name of 705 characters, the third is
    // sound and must get through unharmed by the two before it.
    const QString strMap = "Name,Area,Address,Data Type\nBig,HR,0," + strCell + "\nP,HR,1,flaot" + QString(700, 'y')
                           + "\nQ,HR,2,uint16\n";
    CRegMapImport objMap;
    QVERIFY(objMap.ReadText(strMap));
    const REGMAP_PLAN_S stPlan = objMap.Plan({}, REGMAP_OPTIONS_S());
    QCOMPARE(stPlan.lstLines.size(), 3);
    const REGMAP_LINE_S &stBig = stPlan.lstLines.at(0);
    QCOMPARE(int(stBig.enResult), int(REGMAP_REFUSED));
    // Message and length, not the cell. The preview keeps a reason for each line, so a copy of the
    // cell in it would hold ten million characters once more.
    QCOMPARE(stBig.strReason, GetMsgText(1931) + ' ' + QString::number(strCell.size()));
    // The cells before the huge one were read, so the refused line can still be recognised in the
    // preview by its name.
    QCOMPARE(stBig.stData.Name, QString("Big"));
    // A reason past 500 characters is cut, with its whole length.
    const QString strTypeReason = stPlan.lstLines.at(1).strReason;
    const QString strFull = GetMsgText(1816) + " flaot" + QString(700, 'y');
    // The text is cut after MAX_REGMAP_REASON_CHARS; an ellipsis and the length of the whole
    // reason follow in brackets. The expected text is built from the uncut reason, so the number
    // told is the one before the cut.
    QCOMPARE(strTypeReason, strFull.left(MAX_REGMAP_REASON_CHARS) + QString::fromUtf8("… (") + GetMsgText(1932) + ' '
                                + QString::number(strFull.size()) + ')');
    QCOMPARE(int(stPlan.lstLines.at(2).enResult), int(REGMAP_ADDED));
    CRegMapPreviewModel objModel;
    // The model lists refused lines first in their order, so rows 0 and 1 are the first two lines
    // of the map.
    objModel.SetPlan(stPlan, 0);
    QCOMPARE(objModel.index(1, CRegMapPreviewModel::COL_REASON).data(Qt::ToolTipRole).toString(), strTypeReason);
    QVERIFY(objModel.index(0, CRegMapPreviewModel::COL_REASON).data(Qt::ToolTipRole).toString().size() < 100);
}

void TestRegMap::recordsNotLinesAreCounted()
{
    // A header, the limit's number of records, and blank lines among them.
    QString strMap = "sep=,\n\nName,Area,Address\n";
    // Room for the full text at once, so that appending record by record does not copy the growing
    // string again and again.
    strMap.reserve(strMap.size() + MAX_REGMAP_POINTS * 16);
    // The text has more lines than the limit allows records: a separator hint, an empty line, and
    // a line of bare separators before every thousandth record. None of them may count.
    for (int i = 0; i < MAX_REGMAP_POINTS; ++i)
        strMap += (i % 1000 == 0 ? QStringLiteral(",,\n") : QString()) + QStringLiteral("P,HR,") + QString::number(i)
                  + QLatin1Char('\n');
    CRegMapImport objMap;
    QVERIFY2(objMap.ReadText(strMap), qPrintable(objMap.Error()));
    QCOMPARE(objMap.RecordCount(), MAX_REGMAP_POINTS);
    // One more record on the same text is over the limit. This and the comparison above pin the
    // limit from both sides.
    QVERIFY(!objMap.ReadText(strMap + "P,HR,1\n"));
    QVERIFY(objMap.Error().startsWith(GetMsgText(1807)));
}

void TestRegMap::wholeFileRefusals()
{
    QFETCH(int, nDeviceType);
    QFETCH(QString, strMap);
    QFETCH(int, nMsgID);
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = nDeviceType;
    QString strError;
    const REGMAP_PLAN_S stPlan = PlanOf(strMap, SlavePoints(), stOptions, &strError);
    // A file can fail in two places: some errors stop the reading and arrive in strError, others
    // belong to the plan because they depend on the device type, such as a missing name column for
    // a host. The test takes whichever is set.
    const QString strWhy = strError.isEmpty() ? stPlan.strError : strError;
    QVERIFY2(strWhy.startsWith(GetMsgText(nMsgID)), qPrintable(strWhy));
    QVERIFY(stPlan.lstPoints.isEmpty());
}

void TestRegMap::storeKeepsReplacedIDsAndNeverReusesOld()
{
    // IDs 1, 2, 3; the map replaces 2, drops 3 and adds one.
    SeedPoints(m_nSlave, 3);
    // SeedPoints puts its points at registers 0, 1 and 2, so register 1 is the second one, with ID
    // 2, and register 9 is free.
    const QString strMap = "Name,Area,Address\nTwo,HR,1\nNew,HR,9\n";
    QList<DEVICE_DATA_PARA_S> lstExisting;
    GetDeviceDataCfgs(m_nSlave, lstExisting);
    REGMAP_OPTIONS_S stOptions;
    stOptions.bReplaceAll = true;
    REGMAP_PLAN_S stPlan = PlanOf(strMap, lstExisting, stOptions);
    ImportDeviceDataCfgs(m_nSlave, stPlan.lstPoints, true);
    // The freed IDs 1 and 3 do not come back: the new point gets 4. Something that still refers to
    // ID 3 must not find a different point behind it.
    QCOMPARE(storefixture::DataIDs(m_nSlave), QList<quint32>({2, 4}));
    QCOMPARE(StoredNames(m_nSlave), QStringList({"Two", "New"}));

    // Appending: the replaced point stays in its row, the new one comes last.
    GetDeviceDataCfgs(m_nSlave, lstExisting);
    stOptions.bReplaceAll = false;
    // Register 9 belongs to ID 4 by now, so this line replaces that point and Ten is new with ID
    // 5. Two, which the map does not mention, stays because bReplaceAll is off.
    stPlan = PlanOf("Name,Area,Address\nNine,HR,9\nTen,HR,10\n", lstExisting, stOptions);
    QCOMPARE(stPlan.nReplaced, 1);
    ImportDeviceDataCfgs(m_nSlave, stPlan.lstPoints, false);
    QCOMPARE(storefixture::DataIDs(m_nSlave), QList<quint32>({2, 4, 5}));
    QCOMPARE(StoredNames(m_nSlave), QStringList({"Two", "Nine", "Ten"}));
    QList<DEVICE_DATA_PARA_S> lstStored;
    GetDeviceDataCfgs(m_nSlave, lstStored);
    // Row numbers have to run from 0 without gaps after points went and came, as the table finds
    // its rows by them.
    for (int i = 0; i < lstStored.size(); ++i)
        QCOMPARE(lstStored.at(i).nRowIndex, i);
}


namespace {

// The points of a Modbus device of one of every kind the table makes, with
// texts a CSV must quote.
QList<DEVICE_DATA_PARA_S> ModbusSample()
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // add() returns a reference to the record it has just put in the list, so special fields are
    // set in place. The reference is to be used before the next add(), which may move the records.
    const auto add = [&](quint16 nBlock, quint16 nAddr, quint16 nPrtc, quint16 nSize, quint16 nShow,
                         const QString &strName) -> DEVICE_DATA_PARA_S & {
        DEVICE_DATA_PARA_S stData = storefixture::DataPoint(nBlock, nAddr, nSize, 0, quint16(16 * nSize), strName);
        stData.PrtcTYPE = nPrtc;
        stData.ShowType = nShow;
        stData.PointNum = 0;
        // The 16 * nSize bits passed to DataPoint do not suit a coil. The call comes after the
        // types are in, so it has the whole record to go by.
        FixBitRange(stData);
        // Poll interval and colour are fields a map has no column for. They get values of their
        // own here, so the round trip shows that an import into the same device leaves them alone.
        stData.IntervalTime = 30;
        stData.Color = "#ffe0a0";
        lstPoints << stData;
        return lstPoints.last();
    };
    add(DATA_BLOCK_COILS, 0, PRTC_TYPE_BIT, 1, SHOW_TYPE_BINARY, "Run, \"main\"").VALUE.Coef_a = "1";
    // The semicolon in the name and in the joined label list, together with the comma and quotes
    // of the point before, make the file depend on correct quoting.
    DEVICE_DATA_PARA_S &stDoor = add(DATA_BLOCK_DISCRETE_INPUTS, 3, PRTC_TYPE_BIT, 1, SHOW_TYPE_ENUM,
                                     QString::fromUtf8("门;状态"));
    stDoor.ENUMS = {{0, "Closed", 0}, {1, QString::fromUtf8("开"), 0}};
    stDoor.VALUE.Coef_a = "Closed";
    // Holds most of the optional columns at once: gain, offset, decimals, unit, range, swapped
    // bytes and read-only access. The value has a last zero, 21.50, which an exact round trip must
    // keep.
    DEVICE_DATA_PARA_S &stScaled = add(DATA_BLOCK_HOLDING_REGS, 10, PRTC_TYPE_INT, 1, SHOW_TYPE_FLOAT, "Temp");
    stScaled.Gain = 0.1;
    stScaled.Offset = -273.15;
    stScaled.PointNum = 2;
    stScaled.Unit = QString::fromUtf8("°C");
    stScaled.Range = "-40..125";
    stScaled.ByteOder = 1;
    stScaled.VALUE.Coef_a = "21.50";
    stScaled.Access = DATA_ACCESS_READ_ONLY;
    DEVICE_DATA_PARA_S &stFloat = add(DATA_BLOCK_HOLDING_REGS, 20, PRTC_TYPE_FLOAT, 2, SHOW_TYPE_FLOAT, "Flow");
    stFloat.WordOder = 1;
    stFloat.PointNum = 3;
    // A map carries the strategy's name but not its further coefficients, so these must come from
    // the point being replaced.
    stFloat.VALUE.Stategy = SIMUL_SINE;
    DEVICE_DATA_PARA_S &stBig = add(DATA_BLOCK_INPUT_REGS, 30, PRTC_TYPE_UINT, 4, SHOW_TYPE_HEX, "Counter");
    stBig.ByteOder = 1;
    stBig.WordOder = 1;
    add(DATA_BLOCK_INPUT_REGS, 40, PRTC_TYPE_BYTES, 5, SHOW_TYPE_STRING, "Serial").ByteOder = 1;
    add(DATA_BLOCK_HOLDING_REGS, 50, PRTC_TYPE_UINT, 2, SHOW_TYPE_EPOCH_SEC, "Clock");
    // Field takes bits 4 to 9 of register 60 and Flag, the point after it, bit 15. Two points in
    // one register that share no bit are no overlap, and the round trip expects none.
    DEVICE_DATA_PARA_S &stField = add(DATA_BLOCK_HOLDING_REGS, 60, PRTC_TYPE_INT, 1, SHOW_TYPE_DEC, "Field");
    stField.BitOffset = 4;
    stField.BitNum = 6;
    DEVICE_DATA_PARA_S &stFlag = add(DATA_BLOCK_HOLDING_REGS, 60, PRTC_TYPE_UINT, 1, SHOW_TYPE_BINARY, "Flag");
    stFlag.BitOffset = 15;
    stFlag.BitNum = 1;
    // The last register with the largest value it can hold, so both limits pass through export and
    // import. It is also the one learnt point.
    DEVICE_DATA_PARA_S &stLast = add(DATA_BLOCK_HOLDING_REGS, 65535, PRTC_TYPE_UINT, 1, SHOW_TYPE_DEC, "Last");
    stLast.VALUE.Coef_a = "65535";
    stLast.Learnt = 1;
    return lstPoints;
}

// Host points as the host table makes them and as a map types them.
QList<DEVICE_DATA_PARA_S> HostSample()
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    const auto add = [&](const QString &strName, quint16 nPrtc, quint16 nSize, quint16 nShow) -> DEVICE_DATA_PARA_S & {
        DEVICE_DATA_PARA_S stData;
        // The record starts from the defaults of a new point and not from a bare structure, as a
        // host point made in the table would.
        InitNewDataCfg(0, stData, -1);
        stData.Name = strName;
        stData.PrtcTYPE = nPrtc;
        stData.Size = nSize;
        stData.BitNum = quint16(16 * nSize);
        stData.ShowType = nShow;
        stData.PointNum = 0;
        lstPoints << stData;
        return lstPoints.last();
    };
    // A host point without registers, its Size 0, that carries a text. A value such as "12 m" has
    // to get through as it is and must not be read as a number.
    add("Level, tank 1", PRTC_TYPE_UINT, 0, SHOW_TYPE_STRING).CmdValue = "12 m";
    DEVICE_DATA_PARA_S &stTemp = add("Temp", PRTC_TYPE_FLOAT, 2, SHOW_TYPE_FLOAT);
    stTemp.Gain = 0.5;
    stTemp.Offset = 1;
    stTemp.PointNum = 2;
    stTemp.Unit = QString::fromUtf8("°C");
    stTemp.CmdValue = "20";
    DEVICE_DATA_PARA_S &stMode = add(QString::fromUtf8("模式"), PRTC_TYPE_UINT, 1, SHOW_TYPE_ENUM);
    stMode.ENUMS = {{0, "Auto", 0}, {1, "Manual", 0}};
    stMode.CmdValue = "Auto";
    add("Count", PRTC_TYPE_INT, 2, SHOW_TYPE_DEC);
    return lstPoints;
}

// What a map says of a point on a new device: the orders the point has no
// use for are left out, as are a host point's area and address.
QString MapFields(DEVICE_DATA_PARA_S stData, int nDeviceType)
{
    // Works on its own copy of the record. A new device has no old point to take unsaid fields
    // from, so fields a map cannot carry are set to one common value on both sides before they are
    // compared.
    const bool bNumber = stData.PrtcTYPE == PRTC_TYPE_INT || stData.PrtcTYPE == PRTC_TYPE_UINT
                         || stData.PrtcTYPE == PRTC_TYPE_FLOAT;
    // The order of words means something for numbers of two or four registers. For other points
    // the map leaves it out, and what the original record held there is lost on the way to a new
    // device.
    if (IsBitBlock(stData.BLOCK) || !(bNumber && (stData.Size == 2 || stData.Size == 4)))
        stData.WordOder = 0;
    // The order of bytes counts for numbers and for points shown as text, which is why this
    // condition is wider than the one for words.
    if (IsBitBlock(stData.BLOCK) || !(bNumber || stData.ShowType == SHOW_TYPE_STRING))
        stData.ByteOder = 0;
    // The bit count follows from the size, so a host point without registers ends with 0 bits on
    // both sides.
    if (nDeviceType == DEV_TYPE_HOST) {
        stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
        stData.Addr = 0;
        stData.ByteOder = stData.WordOder = 0;
        stData.BitOffset = 0;
        stData.BitNum = quint16(16 * stData.Size);
    }
    // Strategy, initial value and learnt mark are columns of a slave. For a master or a host they
    // are set to the state of a new point.
    if (nDeviceType != DEV_TYPE_MB_SLAVE) {
        stData.VALUE.Stategy = SIMUL_FIXED;
        stData.VALUE.Coef_a = "0";
        stData.Learnt = 0;
    }
    return Describe(stData);
}

} // namespace

void TestRegMap::roundTripIsExact_data()
{
    QTest::addColumn<int>("nDeviceType");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<int>("nAddrUIMode");
    QTest::newRow("slave, english") << int(DEV_TYPE_MB_SLAVE) << 1 << 0;
    // The address mode is the device's display setting, and the export follows it. The reading
    // side is not told of it and must recognise the form of the addresses.
    QTest::newRow("slave, chinese, hex addresses") << int(DEV_TYPE_MB_SLAVE) << 0 << 1;
    QTest::newRow("master") << int(DEV_TYPE_MB_MASTER) << 1 << 0;
    QTest::newRow("host, chinese") << int(DEV_TYPE_HOST) << 0 << 0;
}

void TestRegMap::roundTripIsExact()
{
    QFETCH(int, nDeviceType);
    QFETCH(int, nLanguage);
    QFETCH(int, nAddrUIMode);
    const quint32 nDevice = nDeviceType == DEV_TYPE_HOST        ? m_nHost
                            : nDeviceType == DEV_TYPE_MB_MASTER ? m_nMaster
                                                                : m_nSlave;
    storefixture::AppendDataPoints(nDevice, nDeviceType == DEV_TYPE_HOST ? HostSample() : ModbusSample());
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(nDevice, stDevice));
    stDevice.AddrUIMode = quint16(nAddrUIMode);
    SetDeviceCfg(stDevice);
    QList<DEVICE_DATA_PARA_S> lstBefore;
    GetDeviceDataCfgs(nDevice, lstBefore);

    // The block ends the first language scope before the second begins, so the two do not overlap.
    QString strText;
    {
        LanguageScope objLanguage(nLanguage);
        strText = RegMapExportText(nDeviceType, stDevice.AddrUIMode, lstBefore);
    }
    // Read back with the other language on.
    LanguageScope objOther(1 - nLanguage);
    CRegMapImport objMap;
    // The text goes through the bytes of a file and not straight into ReadText, so the finding of
    // the encoding is part of the round trip.
    QVERIFY2(objMap.ReadBytes(RegMapFileBytes(strText)), qPrintable(objMap.Error()));
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = nDeviceType;
    stOptions.bReplaceAll = true;

    // Into the same device: every record as it was, data IDs and all.
    REGMAP_PLAN_S stPlan = objMap.Plan(lstBefore, stOptions);
    QVERIFY(stPlan.lstIgnored.isEmpty());
    QVERIFY2(stPlan.nRefused == 0, qPrintable(RefusedLines(stPlan)));
    QCOMPARE(stPlan.nOverlaps, 0);
    // Each line must find its old point, so the number replaced equals the number there was;
    // nothing is new.
    QCOMPARE(stPlan.nReplaced, lstBefore.size());
    ImportDeviceDataCfgs(nDevice, stPlan.lstPoints, true);
    QList<DEVICE_DATA_PARA_S> lstAfter;
    GetDeviceDataCfgs(nDevice, lstAfter);
    QCOMPARE(lstAfter.size(), lstBefore.size());
    // With the old points at hand, fields the map does not carry come from them, so the full
    // record is compared, ID and row included.
    for (int i = 0; i < lstBefore.size(); ++i)
        QCOMPARE(DescribeAll(lstAfter.at(i)), DescribeAll(lstBefore.at(i)));

    // Into a device without points: the same map, point for point.
    stPlan = objMap.Plan({}, stOptions);
    // The same map object is planned a second time against no points. Now every line is an
    // addition and MapFields evens out what a map cannot say.
    QCOMPARE(stPlan.nAdded, lstBefore.size());
    for (int i = 0; i < lstBefore.size(); ++i)
        QCOMPARE(MapFields(stPlan.lstPoints.at(i), nDeviceType), MapFields(lstBefore.at(i), nDeviceType));
}

void TestRegMap::filesWrittenByPython_data()
{
    QTest::addColumn<QString>("strEncoding");
    QTest::addColumn<QString>("strSeparator");
    QTest::addColumn<int>("nQuoting");   // csv.QUOTE_MINIMAL 0, QUOTE_ALL 1, QUOTE_NONNUMERIC 2
    QTest::newRow("GB18030, semicolons") << "gb18030" << ";" << 0;
    QTest::newRow("UTF-8 with BOM, tabs, all quoted") << "utf-8-sig" << "\t" << 1;
    QTest::newRow("UTF-8, commas, texts quoted") << "utf-8" << "," << 2;
}

void TestRegMap::filesWrittenByPython()
{
    QFETCH(QString, strEncoding);
    QFETCH(QString, strSeparator);
    QFETCH(int, nQuoting);
    // The rows mix what makes CSV hard: a separator inside a cell, doubled quotes, a line break in
    // a name and a cell holding just a tab, which is itself the separator in one of the data rows.
    const QJsonArray objRows = QJsonArray{
        QJsonArray{QString::fromUtf8("名称"), QString::fromUtf8("区域"), QString::fromUtf8("地址"),
                   QString::fromUtf8("数据类型"), QString::fromUtf8("比例"), QString::fromUtf8("单位"),
                   QString::fromUtf8("描述")},
        QJsonArray{QString::fromUtf8("泵速度"), QString::fromUtf8("保持寄存器"), "40001", "float32", "0.1", "rpm",
                   QString::fromUtf8("说明; \"引号\", 逗号")},
        QJsonArray{"Valve \"A\"; main", QString::fromUtf8("线圈"), "2", "bit", "", "", ""},
        QJsonArray{QString::fromUtf8("多行\n名称"), QString::fromUtf8("输入寄存器"), "0x10", "int16", "1",
                   QString::fromUtf8("°C"), "\t"},
    };
    const QString strPath = TempPath("python-" + QString::number(nQuoting) + ".csv");
    // The rows travel as a JSON argument, so no cell has to be quoted within the script.
    // newline='' leaves the line ends to the csv module; without it Python could translate them a
    // second time.
    const char *const pszScript = "import csv, json, sys\n"
                                  "with open(sys.argv[2], 'w', encoding=sys.argv[3], newline='') as f:\n"
                                  "    csv.writer(f, delimiter=sys.argv[4], quoting=int(sys.argv[5]))"
                                  ".writerows(json.loads(sys.argv[1]))\n";
    QVERIFY(RunPeer("/usr/bin/python3",
                    {"-c", pszScript, QString::fromUtf8(QJsonDocument(objRows).toJson(QJsonDocument::Compact)),
                     strPath, strEncoding, strSeparator, QString::number(nQuoting)},
                    30000));
    CRegMapImport objMap;
    QVERIFY2(objMap.ReadBytes(ReadFile(strPath)), qPrintable(objMap.Error()));
    QCOMPARE(objMap.Separator(), strSeparator.at(0));
    REGMAP_OPTIONS_S stOptions;
    const REGMAP_PLAN_S stPlan = objMap.Plan({}, stOptions);
    // The description column is reported by a flag, as a point has no field for it.
    QVERIFY(stPlan.bDescriptions);
    QCOMPARE(stPlan.nRefused, 0);
    // The three areas are judged apart: 40001 is holding register 0, the coil 2 stays 2 since it
    // is not in the notation, and 0x10 is input register 16. A scale of 0.1 gives one decimal, and
    // the line break in the last name is dropped.
    QCOMPARE(PlanShapes(stPlan),
             QStringList({QString::fromUtf8("H0 t2x2 b0+32 s0 o00 g0.1 f0 p1 [] v0 '泵速度' urpm r-- k--"),
                          "C2 t4x1 b0+1 s1 o00 g1 f0 p0 [] v0 'Valve \"A\"; main' u-- r-- k--",
                          QString::fromUtf8("I16 t0x1 b0+16 s2 o00 g1 f0 p0 [] v0 '多行名称' u°C r-- k--")}));
}

void TestRegMap::filesWrittenByLibreOffice()
{
    const QString strOffice = QStandardPaths::findExecutable("soffice");
    // The office suite is not part of every machine the tests run on; without it the test is
    // reported as skipped and not as failed.
    if (strOffice.isEmpty())
        QSKIP("soffice (libreoffice-calc-nogui) is not installed here");
    // A profile directory of its own keeps the run away from the user's settings, and from an
    // office window that is open and would otherwise take over the request.
    const QString strProfile = "-env:UserInstallation=file://" + TempPath("office-profile");
    const QString strCsvOut = "csv:Text - txt - csv (StarCalc):44,34,76,1";

    // A spreadsheet made here, with number cells where a user types numbers.
    const QString strSheet = TempPath("typed.fods");
    QVERIFY(WriteFile(strSheet, FlatSpreadsheet({
                                    {"Name", "Area", "Address", "Data Type", "Byte Order", "Scale", "Enum Labels"},
                                    {QString::fromUtf8("流量"), "4x", "40021", "float32", "CDAB", "0.25", ""},
                                    {"Mode", "Holding Register", "40008", "uint16", "", "1", "0=Auto;1=Manual"},
                                    {"Bad", "Holding Register", "40031", "uint17", "", "", ""},
                                })));
    // The export as the spreadsheet program opens it (numbers become number
    // cells), with a point renamed by the user.
    storefixture::AppendDataPoints(m_nSlave, ModbusSample());
    QList<DEVICE_DATA_PARA_S> lstBefore;
    GetDeviceDataCfgs(m_nSlave, lstBefore);
    // The exported text is split into cells again because FlatSpreadsheet wants rows; it decides
    // anew for each cell whether it is a number.
    QList<QStringList> lstExport = SplitCsvText(RegMapExportText(DEV_TYPE_MB_SLAVE, 0, lstBefore), ',');
    for (QStringList &lstRow : lstExport) {
        if (lstRow.first() == "Temp")
            lstRow.first() = "Temperature";
    }
    const QString strEdited = TempPath("edited.fods");
    QVERIFY(WriteFile(strEdited, FlatSpreadsheet(lstExport)));

    // One start of the office suite converts both.
    QVERIFY(RunPeer(strOffice, {strProfile, "--headless", "--convert-to", strCsvOut, "--outdir", TempPath("sheet"),
                                strSheet, strEdited},
                    120000));

    CRegMapImport objMap;
    QVERIFY2(objMap.ReadBytes(ReadFile(TempPath("sheet/typed.csv"))), qPrintable(objMap.Error()));
    REGMAP_OPTIONS_S stOptions;
    REGMAP_PLAN_S stPlan = objMap.Plan({}, stOptions);
    // 40021 and 40008 give registers 20 and 7. The enumeration starts at its first label, Auto.
    QCOMPARE(PlanShapes(stPlan),
             QStringList({QString::fromUtf8("H20 t2x2 b0+32 s0 o01 g0.25 f0 p2 [] v0 '流量' u-- r-- k--"),
                          "H7 t1x1 b0+16 s7 o00 g1 f0 p0 [0=Auto;1=Manual] vAuto 'Mode' u-- r-- k--"}));
    QCOMPARE(stPlan.nRefused, 1);
    QCOMPARE(stPlan.lstLines.last().nLine, 4);

    // The same import object reads a second file; what it held of the first is replaced.
    QVERIFY2(objMap.ReadBytes(ReadFile(TempPath("sheet/edited.csv"))), qPrintable(objMap.Error()));
    stOptions.bReplaceAll = true;
    stPlan = objMap.Plan(lstBefore, stOptions);
    QVERIFY2(stPlan.nRefused == 0, qPrintable(RefusedLines(stPlan)));
    QCOMPARE(stPlan.nReplaced, lstBefore.size());
    for (int i = 0; i < lstBefore.size(); ++i) {
        // The expected record is the old one with the two differences the spreadsheet made.
        // Everything else, ID and coefficients included, must have survived the way through the
        // number cells.
        DEVICE_DATA_PARA_S stExpected = lstBefore.at(i);
        if (stExpected.Name == "Temp") {
            stExpected.Name = "Temperature";
            // The spreadsheet took the text 21.50 for a number.
            stExpected.VALUE.Coef_a = "21.5";
        }
        QCOMPARE(DescribeAll(stPlan.lstPoints.at(i)), DescribeAll(stExpected));
    }
}

namespace {

// Against SlavePoints each line has its part: Speed and Speed low word share register 1, Pressure
// lies past the address space, Level has a misspelt type, Old name falls on the device's float at
// 100 and Pump is a new coil. Colour is a column no device knows.
const char *const PreviewMap = "Name,Area,Address,Data Type,Unit,Colour\n"
                               "Speed,HR,0,uint32,rpm,red\n"
                               "Speed low word,HR,1,uint16,,\n"
                               "Pressure,HR,70000,float32,bar,\n"
                               "Level,HR,4,flaot32,m,\n"
                               "Old name,HR,100,float32,kPa,\n"
                               "Pump,Coils,2,bit,,\n";

// Found by its caption in the language that is on, so the dialog must have been built in the same
// one. A null pointer means there is no such button; callers use the result at once.
QPushButton *ImportButton(QDialog *pDlg)
{
    for (QPushButton *pButton : pDlg->findChildren<QPushButton *>()) {
        if (pButton->text() == GetMsgText(1800))
            return pButton;
    }
    return nullptr;
}

} // namespace

void TestRegMap::previewListsRefusedLinesFirst()
{
    LanguageScope objLanguage(1);
    CRegMapImport objMap;
    QVERIFY(objMap.ReadText(PreviewMap));
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    // The map has been read already and the path is there to be shown, so no such file needs to
    // exist.
    CDlgImportRegMap objDlg(objMap, "/tmp/plant.csv", stDevice, SlavePoints());
    const CRegMapPreviewModel *pModel = objDlg.Model();
    QStringList lstRows;
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
        lstRows << pModel->index(nRow, CRegMapPreviewModel::COL_LINE).data().toString() + " "
                       + pModel->index(nRow, CRegMapPreviewModel::COL_RESULT).data().toString();
    }
    QCOMPARE(lstRows, QStringList({"4 Refused", "5 Refused", "2 Added", "3 Added", "6 Replaced", "7 Added"}));
    QCOMPARE(pModel->index(0, CRegMapPreviewModel::COL_REASON).data().toString(),
             QString("address out of 0 to 65535: 70000"));
    // A refused line shows as much of its place as could be read.
    QCOMPARE(pModel->index(0, CRegMapPreviewModel::COL_AREA).data().toString(), QString("Holding Reg."));
    QCOMPARE(pModel->index(0, CRegMapPreviewModel::COL_ADDRESS).data().toString(), QString());
    QCOMPARE(pModel->index(1, CRegMapPreviewModel::COL_ADDRESS).data().toString(), QString("4"));
    // Red marks a refused line and orange one that overlaps. Row 4 is the replaced point;
    // replacing is no warning, so it has no background of its own.
    QCOMPARE(pModel->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 214, 214));
    QCOMPARE(pModel->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 232, 192));
    QVERIFY(!pModel->index(4, 0).data(Qt::BackgroundRole).isValid());
    auto *pSummary = objDlg.findChild<QLabel *>("summaryLabel");
    // Four of the six lines are accepted, three added and one replaced. The two overlapping lines
    // are among the added ones and counted again in the last figure.
    QCOMPARE(pSummary->text(), QString("To add: 3    To replace: 1    Refused: 2    Overlapping: 2"));
    QVERIFY(objDlg.findChild<QLabel *>("noteLabel")->text().contains("Columns ignored: Colour"));

    // Replacing all names what goes; counting from 1 moves every address.
    objDlg.findChild<CKvRadioButton *>("replaceButton")->click();
    QVERIFY(objDlg.IsReplaceAll());
    QVERIFY(pSummary->text().endsWith("To remove: 1"));
    // Counting from 1, Speed at 0 has no place and joins the two refused lines, which makes three.
    // Speed low word moves from 1 to 0. Old name moves from 100 to 99 and no longer sits on the
    // device's float, so nothing is replaced.
    objDlg.findChild<QComboBox *>("notationBox")->setCurrentIndex(REGMAP_FROM_1);
    QCOMPARE(objDlg.GetPlan().nRefused, 3);
    QCOMPARE(objDlg.GetPlan().lstPoints.value(0).Name, QString("Speed low word"));
    QCOMPARE(objDlg.GetPlan().lstPoints.value(0).Addr, quint16(0));
    QCOMPARE(objDlg.GetPlan().nReplaced, 0);
    objDlg.findChild<QComboBox *>("notationBox")->setCurrentIndex(REGMAP_FROM_0);

    CRegMapImport objAllBad;
    QVERIFY(objAllBad.ReadText("Name,Area,Address\nA,HR,70000\n"));
    // The one line of this map is refused. With nothing to import the button must be off.
    CDlgImportRegMap objBad(objAllBad, QString(), stDevice, {});
    QVERIFY(!ImportButton(&objBad)->isEnabled());
}

void TestRegMap::previewStatesTheNotationAndRereads()
{
    LanguageScope objLanguage(1);
    // Made in a European spreadsheet: Windows-1252, 40001 addresses, no area column.
    const QByteArray baFile = QTextCodec::codecForName("windows-1252")->fromUnicode(QString::fromUtf8(
        "Name,Address,Data Type,Unit,R/W\r\nTemp,30001,int16,°C,R\r\nSetpoint,40001,int16,°C,RW\r\n"
        "Überlauf,00001,bit,,R\r\nFlow,40003,float32,m³/h,R\r\n"));
    CRegMapImport objMap;
    QVERIFY(objMap.ReadBytes(baFile));
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    CDlgImportRegMap objDlg(objMap, "/tmp/meter.csv", stDevice, {});
    auto *pEncoding = objDlg.findChild<QComboBox *>("encodingBox");
    auto *pNotation = objDlg.findChild<QComboBox *>("notationBox");
    auto *pAreaRule = objDlg.findChild<QComboBox *>("areaRuleBox");
    auto *pStated = objDlg.findChild<QLabel *>("notationLabel");
    QCOMPARE(pEncoding->currentText(), QString("Windows-1252"));
    QCOMPARE(pEncoding->count(), int(REGMAP_ENCODING_NUM));
    QCOMPARE(pNotation->currentIndex(), int(REGMAP_MODICON));
    QVERIFY(!pAreaRule->isHidden());
    // The label joins message texts: the notation, then how lines without an area got theirs. The
    // same parts come back below in other combinations as the boxes change.
    QCOMPARE(pStated->text(), GetMsgText(1941) + "; " + GetMsgText(1947) + ' ' + GetMsgText(1945) + '.');
    // Asks the dialog for its plan at each call, so it shows the state after the box changed last.
    const auto fnPoints = [&objDlg] {
        QStringList lstPoints;
        for (const DEVICE_DATA_PARA_S &stData : objDlg.GetPlan().lstPoints)
            lstPoints << QString("%1%2 %3 %4%5")
                             .arg(QChar("CDHI"[stData.BLOCK]))
                             .arg(stData.Addr)
                             .arg(stData.Name, stData.Unit)
                             .arg(stData.Access == DATA_ACCESS_READ_ONLY ? " ro" : "");
        return lstPoints.join(", ");
    };
    // Temp is an input register and needs no read-only mark; Flow, a holding register with R, gets
    // one, as does the coil. The coil has no unit and shows the two dashes of an unset field.
    QCOMPARE(fnPoints(), QString::fromUtf8("I0 Temp °C, H0 Setpoint °C, C0 Überlauf -- ro, H2 Flow m³/h ro"));

    // Each choice plans the preview again; the encoding reads the file again.
    pEncoding->setCurrentIndex(REGMAP_GB18030);
    QVERIFY(!fnPoints().contains(QString::fromUtf8("°C")));
    pEncoding->setCurrentIndex(REGMAP_WINDOWS1252);
    QVERIFY(fnPoints().contains(QString::fromUtf8("°C")));
    pNotation->setCurrentIndex(REGMAP_FROM_0);
    QCOMPARE(pStated->text(), GetMsgText(1942) + "; " + GetMsgText(1951) + ": " + GetMsgText(1945) + '.');
    // Counted from 0 the numbers name no area any more and keep their full value: 30001 becomes
    // holding register 30001. The bit goes to the coils, at 1.
    QCOMPARE(fnPoints(), QString::fromUtf8("H30001 Temp °C ro, H40001 Setpoint °C, C1 Überlauf -- ro, H40003 Flow m³/h ro"));
    pAreaRule->setCurrentIndex(REGMAP_AREA_FROM_ACCESS);
    QCOMPARE(pStated->text(), GetMsgText(1942) + "; " + GetMsgText(1951) + ": " + GetMsgText(1946) + '.');
    // The access rule sends the read-only numbers to the input registers and the read-only bit to
    // the discrete inputs. The read-only marks vanish, as these areas say so by themselves.
    QCOMPARE(fnPoints(), QString::fromUtf8("I30001 Temp °C, H40001 Setpoint °C, D1 Überlauf --, I40003 Flow m³/h"));

    // Pasted rows have no encoding to choose; a map naming every area has no area rule.
    CRegMapImport objPasted;
    QVERIFY(objPasted.ReadText("Name,Area,Address\nA,hr,1\n"));
    CDlgImportRegMap objPastedDlg(objPasted, QString(), stDevice, {});
    QVERIFY(objPastedDlg.findChild<QComboBox *>("encodingBox")->isHidden());
    QVERIFY(objPastedDlg.findChild<QComboBox *>("areaRuleBox")->isHidden());
    QCOMPARE(objPastedDlg.findChild<QLabel *>("notationLabel")->text(),
             GetMsgText(1942) + "; " + GetMsgText(1944) + '.');

    // Holding registers in the notation and coils not: that is a choice of its own, and stated.
    CRegMapImport objMixed;
    QVERIFY(objMixed.ReadText("Name,Area,Address\nA,hr,40001\nB,coil,2\n"));
    CDlgImportRegMap objMixedDlg(objMixed, QString(), stDevice, {});
    auto *pMixedNotation = objMixedDlg.findChild<QComboBox *>("notationBox");
    // One entry more than there are notations: the mixed state is offered when the map was found
    // in it. It stands last and is chosen at the start.
    QCOMPARE(pMixedNotation->count(), int(REGMAP_NOTATION_NUM) + 1);
    QCOMPARE(pMixedNotation->currentIndex(), int(REGMAP_AS_FOUND));
    QCOMPARE(objMixedDlg.findChild<QLabel *>("notationLabel")->text(),
             GetMsgText(1949) + " Holding Reg.; " + GetMsgText(1950) + "; " + GetMsgText(1944) + '.');
    // As found, the coil counts from 0 and stays 2. Choosing the notation for the whole file below
    // makes it count from 1, and the same cell becomes coil 1.
    QCOMPARE(objMixedDlg.GetPlan().lstPoints.value(1).Addr, quint16(2));
    pMixedNotation->setCurrentIndex(REGMAP_MODICON);
    QCOMPARE(objMixedDlg.GetPlan().lstPoints.value(1).Addr, quint16(1));
}

void TestRegMap::cancelChangesNothing()
{
    SeedPoints(m_nSlave, 3);
    QList<DEVICE_DATA_PARA_S> lstBefore;
    GetDeviceDataCfgs(m_nSlave, lstBefore);
    const QString strPath = TempPath("cancel.csv");
    QVERIFY(WriteFile(strPath, PreviewMap));
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    // Created after the table was loaded, so it sees nothing but what the cancelled import would
    // write.
    MultiWriteRecorder objWrites;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, strPath);
        // The handler takes the place of the user in the dialog. It picks the option that would
        // remove points and then cancels, so the test shows that a choice in the dialog has no
        // effect by itself.
        objPrompts.onDialog([](QDialog *pDlg) {
            qobject_cast<CKvRadioButton *>(pDlg->findChild<CKvRadioButton *>("replaceButton"))->click();
            pDlg->reject();
            return int(QDialog::Rejected);
        });
        objTable.slImportRegMap();
        // No answer left over means that both the file prompt and the dialog really appeared; the
        // test cannot pass because the import ended early.
        QCOMPARE(objPrompts.pending(), 0);
        QCOMPARE(objPrompts.unexpected(), 0);
    }
    QList<DEVICE_DATA_PARA_S> lstAfter;
    GetDeviceDataCfgs(m_nSlave, lstAfter);
    QCOMPARE(lstAfter.size(), lstBefore.size());
    // The records are compared with their IDs, so an import that put equal points in place of the
    // old ones would be noticed.
    for (int i = 0; i < lstBefore.size(); ++i)
        QCOMPARE(DescribeAll(lstAfter.at(i)), DescribeAll(lstBefore.at(i)));
    QVERIFY(objWrites.writes().isEmpty());
    QCOMPARE(objTable.Table()->rowCount(), 3);
}

void TestRegMap::importReplacesAndSlaveServesInitialValues()
{
    // P1 was simulated (its last value is the simulation's, not a master's)
    // with the first coefficient the map gives it as its fixed value.
    const QList<quint32> lstSeeded = SeedPoints(m_nSlave, 3);
    {
        DEVICE_DATA_PARA_S stP1;
        QVERIFY(GetDeviceDataCfg(m_nSlave, lstSeeded.at(1), stP1));
        stP1.VALUE.Stategy = SIMUL_SQUARE;
        stP1.VALUE.Coef_a = "7";
        QList<DEVICE_DATA_PARA_S> lstChanged{stP1};
        // With the last argument false the import works as a store call for one changed point: it
        // replaces the record with that ID and leaves the other two.
        ImportDeviceDataCfgs(m_nSlave, lstChanged, false);
    }
    const QString strPath = TempPath("plant.csv");
    // P1 lies on the seeded point at register 1, Speed and Run are new, and Bad is refused. A
    // refused line does not keep the others from being imported.
    QVERIFY(WriteFile(strPath, "Name,Area,Address,Data Type,Initial Value\n"
                               "P1,HR,1,uint16,7\n"
                               "Speed,HR,10,float32,12.5\n"
                               "Run,Coils,3,bit,1\n"
                               "Bad,HR,70000,uint16,\n"));
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    MultiWriteRecorder objWrites;
    ToastRecorder objToasts;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, strPath);
        // Clicking the button closes the dialog, so its result is read after the click and handed
        // back as the answer.
        objPrompts.onDialog([](QDialog *pDlg) {
            pDlg->findChild<CKvRadioButton *>("replaceButton")->click();
            ImportButton(pDlg)->click();
            return pDlg->result();
        });
        objTable.slImportRegMap();
        QCOMPARE(objPrompts.unexpected(), 0);
    }
    // P1 kept its data ID 2; P0 and P2 went. P1 was simulated, so it takes the
    // map's fixed value although its first coefficient was the same.
    QCOMPARE(storefixture::DataIDs(m_nSlave), QList<quint32>({2, 4, 5}));
    QCOMPARE(objTable.Table()->rowCount(), 3);
    QCOMPARE(objTable.Table()->item(1, MB_COL_NAME)->text(), QString("Speed"));
    QCOMPARE(objTable.Table()->item(1, MB_COL_VALUE)->text(), QString("12.5"));
    // One write carries the values of the three points together, so the slave's runtime gets them
    // in one step and not point by point.
    QCOMPARE(objWrites.writes().size(), 1);
    const DTL_DATA_VALUE objValues = objWrites.writes().first();
    // The list follows the rows. P1 is in it although its text 7 did not change: while it was
    // simulated, the slave served something else.
    QCOMPARE(objValues.size(), 3);
    QCOMPARE(objValues.at(0).nDataID, 2u);
    QCOMPARE(objValues.at(0).strValue, QString("7"));
    QCOMPARE(objValues.at(1).nDataID, 4u);
    QCOMPARE(objValues.at(1).strValue, QString("12.5"));
    QCOMPARE(objValues.at(2).strValue, QString("1"));
    // The message is shown through the event loop, so it may come after the slot has returned.
    QTRY_VERIFY(!objToasts.shown().isEmpty());
    QCOMPARE(objToasts.shown().first(), QString("%1 %2 2, %3 1").arg(GetMsgText(1801), GetMsgText(1854),
                                                                     GetMsgText(1855)));
}

void TestRegMap::pastedRowsImportLikeAFile()
{
    SeedPoints(m_nMaster, 1);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // As a spreadsheet copies cells: tabs, CR LF, a cell with a line break quoted.
    QApplication::clipboard()->setText("Name\tAddress\tData Type\r\n\"Tank\nlevel\"\t40003\tint16\r\nFlow\t40005\tfloat32\r\n");
    QString strSource;
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([&strSource](QDialog *pDlg) {
            strSource = pDlg->findChild<QLabel *>("sourceLabel")->text();
            ImportButton(pDlg)->click();
            return pDlg->result();
        });
        objTable.Table()->setCurrentCell(0, MB_COL_NAME);
        // The key goes to the whole widget. Text of several columns under a known header opens the
        // import preview; plain cells are pasted as before.
        QTest::keyClick(&objTable, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(objPrompts.pending(), 0);
    }
    // Pasted rows have no path, so the dialog names the clipboard text as its source by a message.
    QCOMPARE(strSource, GetMsgText(1853));
    // The dialog was confirmed as it opened, so the rows were added after P0 and nothing was
    // removed.
    QCOMPARE(StoredNames(m_nMaster), QStringList({"P0", "Tanklevel", "Flow"}));
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(Describe(lstData.at(2)), QString("H4 t2x2 b0+32 s0 o00 g1 f0 p2 [] v0 'Flow' u-- r-- k--"));

    // A single column still pastes cell by cell.
    QApplication::clipboard()->setText("First\nSecond\n");
    objTable.Table()->setCurrentCell(1, MB_COL_NAME);
    // One column without a header is pasted downward from the current cell, which is the name in
    // row 1. Rows 1 and 2 change, row 0 keeps P0, and no prompt is expected.
    QTest::keyClick(&objTable, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(StoredNames(m_nMaster), QStringList({"P0", "First", "Second"}));
}

void TestRegMap::exportWritesTheMapFile()
{
    storefixture::AppendDataPoints(m_nSlave, ModbusSample());
    LanguageScope objLanguage(1);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    ToastRecorder objToasts;
    // No suffix on purpose: the file is looked for below with .csv added, which the export has to
    // do itself.
    const QString strPath = TempPath("exported");
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_SAVE_FILE, strPath);
        // The action a user finds in the template menu.
        QMenu *pMenu = nullptr;
        // The tool bar is searched for the action that carries a menu, as a user would find the
        // export, and the action is triggered there instead of calling the slot.
        for (QAction *pAction : objTable.ToolBar()->actions()) {
            if (pAction->menu() != nullptr)
                pMenu = pAction->menu();
        }
        QVERIFY(pMenu != nullptr);
        QAction *pExport = pMenu->findChild<QAction *>("exportRegMapAction");
        QVERIFY(pExport != nullptr && pMenu->actions().contains(pExport));
        QCOMPARE(pExport->text(), QString("Export Register Map…"));
        pExport->trigger();
        QCOMPARE(objPrompts.pending(), 0);
    }
    const QByteArray baFile = ReadFile(strPath + ".csv");
    // The mark lets spreadsheet programs recognise UTF-8. It takes three bytes, which is why the
    // comparison below starts at 3.
    QVERIFY(baFile.startsWith("\xEF\xBB\xBF"));
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nSlave, lstPoints);
    QCOMPARE(baFile.mid(3), RegMapExportText(DEV_TYPE_MB_SLAVE, 0, lstPoints).toUtf8());
    bool bOk = false;
    // Python's csv module reads the file as a second opinion; the application's own reader could
    // make the same error as its writer.
    const QList<QStringList> lstRows = ReadCsvWithPython(strPath + ".csv", ",", "utf-8-sig", &bOk);
    QVERIFY(bOk);
    QCOMPARE(lstRows.size(), lstPoints.size() + 1);
    QCOMPARE(lstRows.first(), QStringList({"Name", "Area", "Address", "Data Type", "Quantity", "Bit Offset",
                                           "Bit Count", "Byte Order", "Scale", "Offset", "Unit", "Decimals",
                                           "UI Type", "Enum Labels", "Read/Write", "Range", "Strategy",
                                           "Initial Value", "Learnt"}));
    QCOMPARE(lstRows.last().last(), QString("yes"));
    QCOMPARE(lstRows.at(1).first(), QString("Run, \"main\""));
    // The first 13 cells of the third point. Swapped bytes appear as the letters BA and not as the
    // flag, and the names are those the import reads back.
    QCOMPARE(lstRows.at(3).mid(0, 13), QStringList({"Temp", "Holding Reg.", "10", "int16", "1", "0", "16", "BA",
                                                     "0.1", "-273.15", QString::fromUtf8("°C"), "2", "Float"}));
    // The access as the point has it, not as its area allows.
    QCOMPARE(lstRows.at(3).at(14), QString("R"));
    QCOMPARE(lstRows.at(4).at(14), QString("R/W"));
    QCOMPARE(lstRows.at(2).at(14), QString("R"));
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(1802) + " " + QString::number(lstPoints.size())});
}

void TestRegMap::normalUserCannotImport()
{
    SetUserType(USER_TYPE_NORMAL);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(m_nSlave);
    ToastRecorder objToasts;
    ScriptedPrompts objPrompts;
    // The slot is called directly, past the state of the button, so the check of the user's rights
    // inside it is what is tested. No prompt may open before it.
    objTable.slImportRegMap();
    QVERIFY(objPrompts.seen().isEmpty());
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(468)});
    QApplication::clipboard()->setText("Name\tAddress\nA\t40001\n");
    // Pasting is a second way into the import and must stop at the same check. The text is a
    // proper map that an administrator would get a preview for.
    QTest::keyClick(&objTable, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(objPrompts.seen().isEmpty());
    QVERIFY(StoredNames(m_nSlave).isEmpty());
}

void TestRegMap::hostTableImportsAndExports()
{
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(m_nHost);
    // The host table has the two actions in its tool bar itself, not in a template menu as the
    // Modbus table does.
    QAction *pImport = objTable.ToolBar()->findChild<QAction *>("importRegMapAction");
    QAction *pExport = objTable.ToolBar()->findChild<QAction *>("exportRegMapAction");
    QVERIFY(pImport != nullptr && pExport != nullptr);
    QVERIFY(objTable.ToolBar()->actions().contains(pImport));
    const QString strPath = TempPath("host.csv");
    QVERIFY(WriteFile(strPath, QString::fromUtf8("名称,数据类型,单位,初始值\nLevel,float32,m,2.5\nNote,string,,hello\n")
                                   .toUtf8()));
    MultiWriteRecorder objWrites;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, strPath);
        objPrompts.onDialog([](QDialog *pDlg) {
            ImportButton(pDlg)->click();
            return pDlg->result();
        });
        pImport->trigger();
        QCOMPARE(objPrompts.pending(), 0);
    }
    QCOMPARE(objTable.Table()->rowCount(), 2);
    QCOMPARE(StoredNames(m_nHost), QStringList({"Level", "Note"}));
    // Both initial values go out in one write, as for a slave.
    QCOMPARE(objWrites.writes().size(), 1);
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nHost, lstData);
    QCOMPARE(lstData.at(0).ShowType, quint16(SHOW_TYPE_FLOAT));
    // A host point keeps its initial value as command value. The string type of the second line
    // shows as text display.
    QCOMPARE(lstData.at(0).CmdValue, QString("2.5"));
    QCOMPARE(lstData.at(1).ShowType, quint16(SHOW_TYPE_STRING));

    SetUserType(USER_TYPE_NORMAL);
    objTable.UpdateUserRights();
    // Reading out the map changes nothing, so a normal user keeps the export while the import is
    // switched off.
    QVERIFY(!pImport->isEnabled());
    QVERIFY(pExport->isEnabled());
}

void TestRegMap::previewScreenshots_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<bool>("bFile");    // a file of Windows-1252 without an area column, or pasted rows
    QTest::newRow("zh") << 0 << false;
    QTest::newRow("en") << 1 << false;
    QTest::newRow("file zh") << 0 << true;
    QTest::newRow("file en") << 1 << true;
}

void TestRegMap::previewScreenshots()
{
    QFETCH(int, nLanguage);
    QFETCH(bool, bFile);
    LanguageScope objLanguage(nLanguage);
    CRegMapImport objMap;
    if (bFile) {
        // The last address is typed with the letter O, so the picture has a refused line besides
        // the four good ones.
        QVERIFY(objMap.ReadBytes(QTextCodec::codecForName("windows-1252")->fromUnicode(QString::fromUtf8(
            "Name,Address,Data Type,Unit,R/W\r\nTemp,30001,int16,°C,R\r\nSetpoint,40001,int16,°C,RW\r\n"
            "Überlauf,00001,bit,,R\r\nFlow,40003,float32,m³/h,R\r\nLevel,4O005,uint16,m,R\r\n"))));
    } else {
        QVERIFY(objMap.ReadText(QString::fromUtf8(PreviewMap) + QString::fromUtf8("进水压力,保持寄存器,12,float32,kPa,\n")
                                + "Door,Discrete Input,20,int16,,\n"));
    }
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    // The path is just shown as the source, in the style of either system; nothing is opened from
    // it.
    CDlgImportRegMap objDlg(objMap, bFile ? "C:/Users/meter/Desktop/meter-map.csv" : "/home/user/Desktop/plant-map.csv",
                            stDevice, SlavePoints());
    objDlg.resize(960, 560);
    QVERIFY(!SaveScreenshot(&objDlg, "datatables", bFile ? "regmap-preview-file" : "regmap-preview").isEmpty());
    // The notation stated fits its line.
    const QLabel *pStated = objDlg.findChild<QLabel *>("notationLabel");
    // The label wraps, so its needed height depends on its width; less would cut off the last line
    // of the text.
    QVERIFY(pStated->height() >= pStated->heightForWidth(pStated->width()));
    // The texts fit their widgets.
    for (const QLabel *pLabel : objDlg.findChildren<QLabel *>()) {
        // Wrapping labels are left out, as their width says nothing about whether the text fits.
        // Hidden ones were not laid out.
        if (pLabel->isVisible() && !pLabel->wordWrap())
            QVERIFY2(pLabel->width() >= pLabel->sizeHint().width(), qPrintable(pLabel->text()));
    }
    // Two pixels less than the hint are let pass.
    for (const QAbstractButton *pButton : objDlg.findChildren<QAbstractButton *>())
        QVERIFY2(pButton->width() >= pButton->sizeHint().width() - 2, qPrintable(pButton->text()));
}

namespace {

// Points of a slave as a learning slave makes them, appended to its list.
QList<quint32> AppendLearnt(quint32 nSlaveID, const QList<quint16> &lstAddrs)
{
    // Makes one-register points marked as learnt, stores them under the limit the slave keeps to
    // and returns their IDs, the form in which a learning slave reports them to the page.
    QList<DEVICE_DATA_PARA_S> lstNew;
    for (quint16 nAddr : lstAddrs) {
        DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, 1, 0, 16,
                                                            QString("HR %1").arg(nAddr));
        stData.Learnt = 1;
        lstNew << stData;
    }
    // The store writes the new IDs into the records of this list, so they can be read only after
    // the call.
    AppendLearntDataCfgs(nSlaveID, lstNew, CSlaveAnswerTable::MAX_LEARNT_POINTS);
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstNew)
        lstIDs << stData.ID;
    return lstIDs;
}

} // namespace

void TestRegMap::readOnlyPointsShowAndTakeNoWriteFromTheTable()
{
    // A master's points as a map marked them: the first read only.
    const QString strPath = TempPath("access.csv");
    QVERIFY(WriteFile(strPath, "Name,Area,Address,R/W\nStatus,HR,0,R\nSetpoint,HR,1,RW\nRun,Coils,0,R\n"));
    LanguageScope objLanguage(1);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, strPath);
        objPrompts.onDialog([](QDialog *pDlg) {
            ImportButton(pDlg)->click();
            return pDlg->result();
        });
        objTable.slImportRegMap();
        QCOMPARE(objPrompts.unexpected(), 0);
    }
    QCOMPARE(objTable.Table()->rowCount(), 3);
    QVERIFY(!objTable.Table()->isColumnHidden(MB_COL_ACCESS));
    QCOMPARE(objTable.GetColumnTitle(MB_COL_ACCESS), QString("Read/Write"));
    QStringList lstAccess;
    for (int nRow = 0; nRow < 3; ++nRow) {
        lstAccess << objTable.Table()->item(nRow, MB_COL_ACCESS)->text();
        const bool bWritable = nRow == 1;
        // The command cell of a read-only point cannot be edited and its Write cell cannot be
        // clicked. Run is a coil, an area that can be written, so its lock comes from the map's R
        // and not from the area.
        QCOMPARE(bool(objTable.Table()->item(nRow, MB_COL_CMD)->flags() & Qt::ItemIsEditable), bWritable);
        QCOMPARE(bool(objTable.Table()->item(nRow, MB_COL_WRITE)->flags() & Qt::ItemIsEnabled), bWritable);
    }
    QCOMPARE(lstAccess, QStringList({"R", "R/W", "R"}));

    // Commands of every row selected: only the writable point is written.
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nMaster, lstPoints);
    for (DEVICE_DATA_PARA_S &stData : lstPoints)
        stData.CmdValue = "7";
    // Puts a command into the records of the read-only points too, which the table would not let a
    // user do. The refusal below thus comes from the writing itself and not from an empty command.
    ImportDeviceDataCfgs(m_nMaster, lstPoints, true);
    // The store was changed behind the table's back, so the device is set again to load it.
    objTable.SetCurrDevice(m_nMaster);
    MultiWriteRecorder objWrites;
    objTable.Table()->clearSelection();
    for (int nRow = 0; nRow < 3; ++nRow)
        objTable.Table()->item(nRow, MB_COL_CMD)->setSelected(true);
    objTable.WriteSelectedData();
    // One write with one value: row 1 passes and the two read-only rows are left out without
    // stopping the rest.
    QCOMPARE(objWrites.writes().size(), 1);
    QCOMPARE(objWrites.writes().first().size(), 1);
    QCOMPARE(objWrites.writes().first().first().nDataID, lstPoints.at(1).ID);
}

void TestRegMap::learntMarkColumnAndItsSort()
{
    // The rows become P0, P1, HR 40, HR 41 and a second P0, so learnt points stand between typed
    // ones and the sort has something to move on both sides.
    SeedPoints(m_nSlave, 2);
    AppendLearnt(m_nSlave, {40, 41});
    SeedPoints(m_nSlave, 1);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    // Shown for a slave without More Columns, one cell a learnt point.
    QVERIFY(!objTable.Table()->isColumnHidden(MB_COL_LEARNT));
    QStringList lstMarks;
    for (int nRow = 0; nRow < objTable.Table()->rowCount(); ++nRow)
        lstMarks << objTable.Table()->item(nRow, MB_COL_LEARNT)->text();
    const QString strLearnt = GetMsgText(1849);
    QCOMPARE(lstMarks, QStringList({"", "", strLearnt, strLearnt, ""}));
    QVERIFY(!(objTable.Table()->item(2, MB_COL_LEARNT)->flags() & Qt::ItemIsEditable));

    // The header's double click puts the learnt points first, keeping each part's order.
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerYes();
        // The operation asks before it changes the order, and the prepared yes answers it. The
        // text of the question is checked, so a different header operation would not pass.
        objTable.HeaderOperation(MB_COL_LEARNT);
        QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(1859)});
    }
    // Both groups keep their order: HR 40 before HR 41, and P0, P1, P0 as they stood. The names
    // are read from the store, so the new order is saved and not just shown.
    QCOMPARE(StoredNames(m_nSlave), QStringList({"HR 40", "HR 41", "P0", "P1", "P0"}));
    QCOMPARE(objTable.Table()->item(0, MB_COL_LEARNT)->text(), strLearnt);

    objTable.SetCurrDevice(m_nMaster);
    QVERIFY(objTable.Table()->isColumnHidden(MB_COL_LEARNT));
}

void TestRegMap::learnToggleSwitchesTheSlavesSetting()
{
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(m_nMaster);
    QAction *pLearn = objTable.LearnAction();
    QCOMPARE(pLearn->objectName(), QString("learnAction"));
    // A master does not learn, so the action is hidden for it and comes back with the slave. Its
    // visibility has to follow the current device.
    QVERIFY(!pLearn->isVisible());
    objTable.SetCurrDevice(m_nSlave);
    QVERIFY(pLearn->isVisible() && !pLearn->isChecked());

    // Set up before the action is triggered, as it counts the signals from then on.
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    pLearn->trigger();
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    QCOMPARE(stDevice.Learn, quint16(1));
    // One command to the runtime, and its second argument asks for the device's attributes to be
    // read again. Without it the setting would be stored while the running slave went on as
    // before.
    QCOMPARE(objCmds.size(), 1);
    QCOMPARE(objCmds.first().at(1).toInt(), int(CTRL_CMD_UPDATE_ATTR));
    // Another device and back: the action shows the slave's setting.
    objTable.SetCurrDevice(m_nMaster);
    objTable.SetCurrDevice(m_nSlave);
    QVERIFY(pLearn->isChecked());

    SetUserType(USER_TYPE_NORMAL);
    objTable.UpdateUserRights();
    QVERIFY(!pLearn->isEnabled());
    ToastRecorder objToasts;
    // Called past the disabled action. The setting stays 1 in the store and the action stays
    // checked, so the display does not drift from what is stored.
    objTable.slSetLearning(false);
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    QCOMPARE(stDevice.Learn, quint16(1));
    QVERIFY(pLearn->isChecked());
}

void TestRegMap::learntRowsAppearAsTheyAreReported()
{
    SeedPoints(m_nSlave, 2);
    CDlgDeviceDataMgr objPage;
    // The page is told of the device the way a selection elsewhere would do it, and makes the
    // matching table; the cast below checks its kind.
    objPage.slCurrActvDeviceChanged(m_nSlave);
    auto *pTable = qobject_cast<CDlgDeviceDataMB *>(objPage.CurrentTable());
    QVERIFY(pTable != nullptr);
    QCOMPARE(pTable->Table()->rowCount(), 2);

    // A report of another device changes nothing; the slave's adds its rows.
    objPage.slDataCfgsLearnt(m_nMaster, AppendLearnt(m_nMaster, {7}), false);
    QCOMPARE(pTable->Table()->rowCount(), 2);
    // The new points follow directly on the two rows shown, so they can be added at the end.
    objPage.slDataCfgsLearnt(m_nSlave, AppendLearnt(m_nSlave, {100, 101}), false);
    QCOMPARE(pTable->Table()->rowCount(), 4);
    QCOMPARE(pTable->Table()->item(3, MB_COL_NAME)->text(), QString("HR 101"));
    QCOMPARE(pTable->Table()->item(3, MB_COL_LEARNT)->text(), GetMsgText(1849));

    // Rows that do not follow on (a report missed, the list changed) load the table anew.
    AppendLearnt(m_nSlave, {102});
    objPage.slDataCfgsLearnt(m_nSlave, AppendLearnt(m_nSlave, {103}), false);
    QCOMPARE(pTable->Table()->rowCount(), 6);
    QCOMPARE(StoredNames(m_nSlave).last(), QString("HR 103"));

    // The limit is told once, by name.
    ToastRecorder objToasts;
    // A report without IDs and with the last argument true says that the limit was reached. The
    // message gives the limit and the device's name, as several slaves may be learning at once.
    objPage.slDataCfgsLearnt(m_nSlave, {}, true);
    QTRY_COMPARE(objToasts.shown(), QStringList{QString("%1 %2 (%3)")
                                                    .arg(GetMsgText(1858))
                                                    .arg(CSlaveAnswerTable::MAX_LEARNT_POINTS)
                                                    .arg(GetDeviceName(m_nSlave))});
}

QTEST_MAIN(TestRegMap)
#include "tst_regmap.moc"
