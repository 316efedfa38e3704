// The korvant program on a real X display (Xvfb) with the demo profile, used
// as a user would: the add button of the slave's data table opens the add
// dialog, a count of 5 is typed and confirmed, the table shows the new
// points, and the main menu's Save Profile writes them into the profile, in
// the device's order behind the last point with stepped addresses. A
// register map imported into the slave through its table's template menu
// is read back by pymodbus in the map's types and byte orders; then, with
// Learn from requests switched on in the table's tool bar, a pymodbus master
// polls three ranges the map does not hold and writes one of them: the
// table and the saved profile hold exactly those points. Register maps as
// users have them (a blank or sep=; first line, UTF-8, UTF-16 and GB18030
// with and without a mark, Windows-1252, the notations of addresses, access
// marks, a file of 32 MB and a cell of 10 MB) go through the same menu, file
// dialog and preview, and pymodbus reads and writes what each made. Controls
// are found through the widget tree. A screenshot is kept. Skipped when Xvfb
// or the X tools are not installed.

#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QTextCodec>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>

using namespace match;

namespace {

constexpr int ADDED = 5;
constexpr int MSG_ADD_DATA = 422;
constexpr int MSG_TEMPLATE_MENU = 1018;
constexpr int MSG_IMPORT_MAP = 1800;
constexpr int MSG_MAP_REFUSED = 1795;
constexpr int MSG_CANNOT_READ_MAP = 1803;
// Long enough for a toast of each map file before it to be shown (3 s) and
// slide away.
constexpr int TOAST_BACKLOG_WAIT_MS = 90000;
constexpr int UNIT_COLUMN = 6;

// A map with one point of each type and byte order, and the values pymodbus
// reads for them: the raw register of the scaled point, the rest as typed.
const char *const PlantMap = "Name,Area,Address,Data Type,Byte Order,Scale,Initial Value\n"
                             "Temp,4x,40001,int16,AB,0.1,21.5\n"
                             "Flow,4x,40003,float32,CDAB,,12.5\n"
                             "Total,4x,40005,int32,ABCD,,-100000\n"
                             "Energy,4x,40007,float64,GHEFCDAB,,3.25\n"
                             "Word,4x,40011,uint16,BA,,4660\n"
                             "Serial,3x,30001,uint32,DCBA,,305419896\n"
                             "Pump,0x,00001,bit,,,1\n";
const char *const PlantReads[][2] = {
    {"hr:0:int16:AB", "215"},          {"hr:2:float32:CDAB", "12.5"},
    {"hr:4:int32:ABCD", "-100000"},    {"hr:6:float64:GHEFCDAB", "3.25"},
    {"hr:10:uint16:BA", "4660"},       {"ir:0:uint32:DCBA", "305419896"},
    {"co:0:bit", "1"},
};

constexpr int MSG_LEARN = 1856;
constexpr int MSG_LEARN_TIP = 1857;
constexpr int MAP_POINTS = 7;
constexpr int VALUE_COLUMN = 2;
// The blocks as a profile writes them.
constexpr int COILS = 0;
constexpr int HOLDING_REGS = 2;
constexpr int INPUT_REGS = 3;

// A master polling three ranges the slave has no points for, then writing
// into one of them: the PDUs sent and those pymodbus reads back.
const char *const LearnPolls[][2] = {
    {"0300640005", "030a00000000000000000000"}, // holding registers 100 to 104
    {"0400c80003", "0406000000000000"},         // input registers 200 to 202
    {"01012c0008", "010100"},                   // coils 300 to 307
    {"0300640005", "030a00000000000000000000"}, // the same again learns nothing
    {"06006604d2", "06006604d2"},               // 1234 into holding register 102
    {"0300640005", "030a0000000004d200000000"},
};

// The port the demo's slave listens on, from the profile the program opened.
quint16 SlavePort(const QByteArray &objProfile)
{
    const QRegularExpressionMatch objMatch =
        QRegularExpression(R"re(<NET [^>]*Name="NET001"[^>]*LocalPortID="(\d+)")re").match(QString::fromUtf8(objProfile));
    return quint16(objMatch.captured(1).toUInt());
}

// The demo's master leaves the slave's server channel to the peer.
bool LeaveSlaveToPeer(QByteArray &objXml)
{
    const int nAt = objXml.indexOf(R"(Name="NET002")");
    const int nPort = objXml.indexOf("DesPortID=\"", nAt);
    if (nAt < 0 || nPort < 0)
        return false;
    objXml.replace(nPort, objXml.indexOf('"', nPort + 11) - nPort + 1, R"(DesPortID="9")");
    return true;
}

// What pymodbus reads of the points, one line each.
QStringList ReadWithPymodbus(quint16 nPort, const QStringList &lstPoints)
{
    QProcess objPeer;
    objPeer.start(peers::Python(), QStringList{peers::Script("pymodbus_map_reader.py"), "--port",
                                               QString::number(nPort)} + lstPoints);
    if (!objPeer.waitForFinished(30000)) {
        objPeer.kill();
        objPeer.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(objPeer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The (block, address) of each data point of a device in a profile, in
// order; bLearnt: only those with the learnt mark.
QList<QPair<int, int>> DevicePoints(const QByteArray &objProfile, int nDeviceID, bool bLearnt = false)
{
    QList<QPair<int, int>> lstPoints;
    QXmlStreamReader objXml(objProfile);
    bool bInDevice = false;
    while (!objXml.atEnd()) {
        objXml.readNext();
        if (objXml.isStartElement() && objXml.name() == QLatin1String("DEVICE"))
            bInDevice = objXml.attributes().value("ID").toInt() == nDeviceID;
        else if (objXml.isEndElement() && objXml.name() == QLatin1String("DEVICE"))
            bInDevice = false;
        else if (bInDevice && objXml.isStartElement() && objXml.name() == QLatin1String("DATA")
                 && (!bLearnt || objXml.attributes().value("Learnt") == QLatin1String("1")))
            lstPoints.append({objXml.attributes().value("BLOCK").toInt(), objXml.attributes().value("Addr").toInt()});
    }
    return lstPoints;
}

// An attribute of a device in a profile.
QString DeviceAttribute(const QByteArray &objProfile, int nDeviceID, const QString &strName)
{
    QXmlStreamReader objXml(objProfile);
    while (!objXml.atEnd()) {
        objXml.readNext();
        if (objXml.isStartElement() && objXml.name() == QLatin1String("DEVICE")
            && objXml.attributes().value("ID").toInt() == nDeviceID)
            return objXml.attributes().value(strName).toString();
    }
    return {};
}

// A register map file as a user brings it, what the preview says it is
// read in (empty: the file is refused), and what pymodbus then reads (AREA:
// ADDR:TYPE[:ORDER] = value) or sends (a PDU in hex = the answer's PDU).
// Each file replaces the points of the one before; a point at the same
// place keeps what the file does not say (a scale, a byte order), so files
// that say less use places of their own.
struct USER_MAP_S
{
    const char *pszName;
    QByteArray baFile;
    QString strEncoding;
    int nPoints = 0;                            // rows of the table after the import
    int nRefused = 0;                           // lines the preview refuses
    QList<QPair<QString, QString>> lstReads;
    QList<QPair<QString, QString>> lstPdus;
    QString strUnit;                            // the Unit cell of the first row, when given
};

QByteArray Utf16Le(const QString &strText, bool bMark)
{
    QByteArray baBytes = bMark ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar ch : strText)
        baBytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    return baBytes;
}

QList<USER_MAP_S> UserMaps()
{
    const auto fnCodec = [](const char *pCodec, const char *pText) {
        return QTextCodec::codecForName(pCodec)->fromUnicode(QString::fromUtf8(pText));
    };
    const char *const pChinese = "名称,区域,地址,数据类型,字节序,初始值\r\n"
                                 "泵,线圈,0,bit,,1\r\n"
                                 "转速,保持寄存器,0,uint16,BA,4660\r\n";
    QByteArray baShortLines = "Name,Area,Address\n";
    while (baShortLines.size() < 32 * 1024 * 1024 - 8)
        baShortLines += "P,HR,1\n";
    const QByteArray baBigCell = "Name,Area,Address,Unit,Initial Value\nBig,HR,0," + QByteArray(10 * 1024 * 1024, 'u')
                                 + ",1\nSmall,HR,1,m,5\n";
    return {
        {"blank first line", "\r\nName,Area,Address,Data Type,Initial Value\r\nA,HR,0,uint16,11\r\nB,HR,1,int16,-2\r\n",
         "UTF-8", 2, 0, {{"hr:0:uint16", "11"}, {"hr:1:int16", "-2"}}, {}, {}},
        {"sep=; with decimal commas", "sep=;\r\nName;Area;Address;Data Type;Scale;Initial Value\r\nT;HR;20;int16;0,1;21,5\r\n",
         "UTF-8", 1, 0, {{"hr:20:int16", "215"}}, {}, {}},
        {"UTF-8", QString::fromUtf8("Name,Area,Address,Data Type,Byte Order,Initial Value\n温度,HR,0,float32,CDAB,12.5\n").toUtf8(),
         "UTF-8", 1, 0, {{"hr:0:float32:CDAB", "12.5"}}, {}, {}},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + QString::fromUtf8("Name,Area,Address,Data Type,Initial Value\n总量,HR,4,int32,-100000\n").toUtf8(),
         "UTF-8", 1, 0, {{"hr:4:int32", "-100000"}}, {}, {}},
        {"UTF-16LE with a mark", Utf16Le("Name,Area,Address,Data Type,Byte Order,Initial Value\r\nSerial,IR,0,uint32,DCBA,305419896\r\n", true),
         "UTF-16LE", 1, 0, {{"ir:0:uint32:DCBA", "305419896"}}, {}, {}},
        {"UTF-16LE without a mark", Utf16Le("Name\tArea\tAddress\tData Type\tByte Order\tInitial Value\r\nEnergy\tHR\t6\tfloat64\tGHEFCDAB\t3.25\r\n", false),
         "UTF-16LE", 1, 0, {{"hr:6:float64:GHEFCDAB", "3.25"}}, {}, {}},
        {"GB18030", fnCodec("GB18030", pChinese), "GB18030", 2, 0, {{"co:0:bit", "1"}, {"hr:0:uint16:BA", "4660"}}, {}, {}},
        {"Windows-1252", fnCodec("windows-1252", "Name,Area,Address,Data Type,Unit,Initial Value\r\nTemp,HR,30,int16,°C,-7\r\nÜberlauf,HR,31,uint16,Üb,3\r\n"),
         "Windows-1252", 2, 0, {{"hr:30:int16", "-7"}, {"hr:31:uint16", "3"}}, {}, QString::fromUtf8("°C")},
        {"0 to 65535 with an area column", "Name,Area,Address,Initial Value\nA,hr,0,1\nB,hr,9999,2\nC,hr,40001,3\nD,hr,65535,4\n",
         "UTF-8", 4, 0, {{"hr:0:uint16", "1"}, {"hr:9999:uint16", "2"}, {"hr:40001:uint16", "3"}, {"hr:65535:uint16", "4"}}, {}, {}},
        {"40001 without an area column", "Name,Address,Initial Value\nA,40001,7\nB,40002,8\nC,30001,9\n",
         "UTF-8", 3, 0, {{"hr:0:uint16", "7"}, {"hr:1:uint16", "8"}, {"ir:0:uint16", "9"}}, {}, {}},
        // Read only and read/write in holding registers: a write to the first is refused as a device does.
        {"0-based without an area column, R and RW", "Name,Address,R/W,Initial Value\nStatus,0,R,21\nSetpoint,1,RW,22\n",
         "UTF-8", 2, 0, {{"hr:0:uint16", "21"}, {"hr:1:uint16", "22"}},
         {{"0600000009", "8602"}, {"0600010009", "0600010009"}, {"0300000002", "030400150009"}}, {}},
        {"32 MB of short lines", baShortLines, QString(), 2, 0, {{"hr:0:uint16", "21"}}, {}, {}},
        {"a cell of 10 MB", baBigCell, "UTF-8", 1, 1, {{"hr:1:uint16", "5"}}, {}, {}},
    };
}

QByteArray FileBytes(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

// The main window's table on the data page.
QJsonObject DataTable(CWindowDriver &objD)
{
    return objD.WaitFind(InWindow("CWTMainWidget", Both(OfClass("CKvTableWidget"), [](const QJsonObject &objW) {
                                      return objW.value("path").toString().contains("pageStack");
                                  })));
}

int DataRows(CWindowDriver &objD)
{
    int nRows = 0;
    for (const QJsonValue &objValue : DataTable(objD).value("items").toArray())
        nRows = qMax(nRows, objValue.toObject().value("row").toInt() + 1);
    return nRows;
}

} // namespace

class TstDataPointProgram : public QObject
{
    Q_OBJECT

public:
    TstDataPointProgram() { g_stSysPara.Language = 1; }

private slots:
    void addDialogAddsPointsThatTheProfileSaves_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("addTitle");
        QTest::newRow("zh") << 0 << "cfg_demo.kel" << QString::fromUtf8("添加数据配置");
        QTest::newRow("en") << 1 << "cfg_demo_en.kel" << "Add Data Configuration";
    }
    void addDialogAddsPointsThatTheProfileSaves()
    {
        QFETCH(int, language);
        QFETCH(QString, demo);
        QFETCH(QString, addTitle);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        g_stSysPara.Language = language;
        const auto fnRestore = qScopeGuard([] { g_stSysPara.Language = 1; });
        CWindowDriver objD;
        CWindowDriver::DISPLAY_SETUP_S stSetup;
        stSetup.nLanguage = language;
        stSetup.strDemo = demo;
        objD.SetUp(stSetup);
        QVERIFY2(objD.Start(), qPrintable(objD.Error()));
        const QList<QPair<int, int>> lstBefore = DevicePoints(FileBytes(objD.ProfilePath()), 1);
        QVERIFY(!lstBefore.isEmpty());

        // The slave is the current device at start: its table is shown.
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(objD), lstBefore.size(), CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(ToolButton(MSG_ADD_DATA)));
        const QJsonObject objDialog = objD.WaitFind(Both(OfClass("CDlgAddDevData"), WithText(addTitle)));
        QVERIFY2(!objDialog.isEmpty(), "the add dialog did not open");

        // The count is the first row's value; the cell's editor takes the
        // keys under the pointer (no window manager here).
        const QJsonObject objCount =
            CWindowDriver::Item(objD.WaitFind(InWindow("CDlgAddDevData", OfClass("CKvTableWidget"))),
                                CWindowDriver::Cell(0, 1));
        QVERIFY(!objCount.isEmpty());
        objD.ClickAt(RectOf(objCount).center(), 2);
        QTest::qWait(300);
        objD.Key("ctrl+a");
        objD.Type(QString::number(ADDED));
        objD.Key("Return");
        QTRY_COMPARE_WITH_TIMEOUT(
            CWindowDriver::Item(objD.Find(InWindow("CDlgAddDevData", OfClass("CKvTableWidget"))),
                                CWindowDriver::Cell(0, 1))
                .value("text")
                .toString(),
            QString::number(ADDED), CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(Button("CDlgAddDevData", MSG_OK)));
        QVERIFY2(objD.WaitGone(OfClass("CDlgAddDevData")), "the add dialog did not close");
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(objD), lstBefore.size() + ADDED, CWindowDriver::WAIT_MS);

        const QString strShotDir = ProgramScreenshotDir("datapointtools");
        QVERIFY(!strShotDir.isEmpty());
        QTest::qWait(300);
        const QString strName = QString("%1/program-addpoints-%2.png").arg(strShotDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        const QString strMain = objD.Find(OfClass("CWTMainWidget")).value("wid").toString();
        QVERIFY(objD.Display().saveWindowShot(strMain.toLatin1(), strName));

        // Main menu, Save Profile: the profile on disk gets the new points.
        QVERIFY(objD.PickMenuEntry("saveAction"));
        QList<QPair<int, int>> lstAfter;
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        do {
            QTest::qWait(100);
            lstAfter = DevicePoints(FileBytes(objD.ProfilePath()), 1);
        } while (!objDeadline.hasExpired() && lstAfter.size() == lstBefore.size());
        QCOMPARE(lstAfter.size(), lstBefore.size() + ADDED);
        QCOMPARE(lstAfter.mid(0, lstBefore.size()), lstBefore);
        // Behind the last point (a discrete input at 0), in its block, one
        // address apart.
        for (int i = 0; i < ADDED; ++i)
            QCOMPARE(lstAfter.at(lstBefore.size() + i),
                     qMakePair(lstBefore.last().first, lstBefore.last().second + 1 + i));

        QVERIFY(objD.Stop());
    }

    void registerMapsAsUsersHaveThemAnswerPymodbus()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        CWindowDriver objD;
        QVERIFY2(objD.Start(LeaveSlaveToPeer), qPrintable(objD.Error()));
        const quint16 nPort = SlavePort(FileBytes(objD.ProfilePath()));
        QVERIFY(nPort != 0);
        QTRY_VERIFY_WITH_TIMEOUT(DataRows(objD) > 0, CWindowDriver::WAIT_MS);
        int nMap = 0;
        for (const USER_MAP_S &stMap : UserMaps()) {
            const QString strName = QString::fromLatin1(stMap.pszName);
            const QString strPath = objD.UserFilePath(QString("map-%1.csv").arg(++nMap));
            QFile objFile(strPath);
            QVERIFY(objFile.open(QIODevice::WriteOnly) && objFile.write(stMap.baFile) == stMap.baFile.size());
            objFile.close();

            // Template menu, Import Register Map…, the file.
            QVERIFY2(objD.Click(ToolButton(MSG_TEMPLATE_MENU)), qPrintable(strName));
            const QJsonObject objEntry =
                CWindowDriver::Item(objD.WaitFind(OfClass("QMenu")), [](const QJsonObject &objItem) {
                    return objItem.value("name").toString() == "importRegMapAction";
                });
            QVERIFY2(!objEntry.isEmpty(), qPrintable(strName));
            objD.ClickAt(RectOf(objEntry).center());
            QVERIFY2(!objD.WaitFind(OfClass("QFileDialog")).isEmpty(), qPrintable(strName));
            QVERIFY2(objD.ChooseFile(strPath), qPrintable(strName));
            if (stMap.strEncoding.isEmpty()) {
                // Refused whole, with the reason in a toast; the table stays.
                // Toasts queue, each shown for 3 s: the earlier files' notices
                // are shown first, the more of them the quicker the run went.
                const QJsonObject objToast = objD.WaitFind(InWindow(
                    "CWTMainWidget", Both(OfClass("CSnackbar"), [](const QJsonObject &objW) {
                        return objW.value("text").toString().startsWith(GetMsgText(MSG_CANNOT_READ_MAP));
                    })), TOAST_BACKLOG_WAIT_MS);
                QVERIFY2(!objToast.isEmpty(), qPrintable(strName));
                QVERIFY2(objD.Find(OfClass("CDlgImportRegMap")).isEmpty(), qPrintable(strName));
            } else {
                // The preview names the encoding it read the file in.
                QTRY_COMPARE_WITH_TIMEOUT(
                    objD.Find(InWindow("CDlgImportRegMap", Named("encodingBox"))).value("text").toString(),
                    stMap.strEncoding, CWindowDriver::WAIT_MS);
                QVERIFY2(objD.Click(InWindow("CDlgImportRegMap", Named("replaceButton"))), qPrintable(strName));
                QTRY_VERIFY_WITH_TIMEOUT(objD.Find(InWindow("CDlgImportRegMap", Named("summaryLabel")))
                                             .value("text")
                                             .toString()
                                             .contains(QString("%1 %2").arg(GetMsgText(MSG_MAP_REFUSED)).arg(stMap.nRefused)),
                                         CWindowDriver::WAIT_MS);
                QVERIFY2(objD.Click(Button("CDlgImportRegMap", MSG_IMPORT_MAP)), qPrintable(strName));
                QVERIFY2(objD.WaitGone(OfClass("CDlgImportRegMap")), qPrintable(strName));
            }
            QTRY_COMPARE_WITH_TIMEOUT(DataRows(objD), stMap.nPoints, CWindowDriver::WAIT_MS);
            if (!stMap.strUnit.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(CWindowDriver::Item(DataTable(objD), CWindowDriver::Cell(0, UNIT_COLUMN))
                                              .value("text")
                                              .toString(),
                                          stMap.strUnit, CWindowDriver::WAIT_MS);

            QStringList lstPoints;
            QStringList lstExpected;
            for (const auto &stRead : stMap.lstReads) {
                lstPoints << stRead.first;
                lstExpected << stRead.second;
            }
            QCOMPARE(ReadWithPymodbus(nPort, lstPoints), lstExpected);
            if (!stMap.lstPdus.isEmpty()) {
                QStringList lstPdus;
                QStringList lstAnswers;
                for (const auto &stPdu : stMap.lstPdus) {
                    lstPdus << stPdu.first;
                    lstAnswers << stPdu.second;
                }
                QProcess objMaster;
                objMaster.start(peers::Python(), QStringList{peers::Script("pymodbus_pdu_client.py"), "--tcp",
                                                             QString::number(nPort)} + lstPdus);
                QVERIFY(objMaster.waitForFinished(30000));
                QCOMPARE(QString::fromUtf8(objMaster.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                         lstAnswers);
            }
        }
        QVERIFY(objD.Stop());
    }

    void registerMapImportedIntoSlaveAnswersPymodbus()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        CWindowDriver objD;
        QVERIFY2(objD.Start(LeaveSlaveToPeer), qPrintable(objD.Error()));
        const quint16 nPort = SlavePort(FileBytes(objD.ProfilePath()));
        QVERIFY(nPort != 0);
        const QString strMap = objD.UserFilePath("plant-map.csv");
        QFile objMap(strMap);
        QVERIFY(objMap.open(QIODevice::WriteOnly) && objMap.write(PlantMap) > 0);
        objMap.close();

        // Template menu, Import Register Map…, the file, then the preview.
        QTRY_VERIFY_WITH_TIMEOUT(DataRows(objD) > 0, CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(ToolButton(MSG_TEMPLATE_MENU)));
        const QJsonObject objEntry = CWindowDriver::Item(objD.WaitFind(OfClass("QMenu")), [](const QJsonObject &objItem) {
            return objItem.value("name").toString() == "importRegMapAction";
        });
        QVERIFY2(!objEntry.isEmpty(), "the template menu has no Import Register Map");
        objD.ClickAt(RectOf(objEntry).center());
        QVERIFY(!objD.WaitFind(OfClass("QFileDialog")).isEmpty());
        QVERIFY(objD.ChooseFile(strMap));
        QVERIFY(objD.Click(InWindow("CDlgImportRegMap", Named("replaceButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(objD.Find(InWindow("CDlgImportRegMap", Named("summaryLabel")))
                                     .value("text")
                                     .toString()
                                     .endsWith(": 8"),
                                 CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(Button("CDlgImportRegMap", MSG_IMPORT_MAP)));
        QVERIFY(objD.WaitGone(OfClass("CDlgImportRegMap")));
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(objD), int(std::size(PlantReads)), CWindowDriver::WAIT_MS);

        QStringList lstPoints;
        QStringList lstExpected;
        for (const auto &arrRead : PlantReads) {
            lstPoints << arrRead[0];
            lstExpected << arrRead[1];
        }
        QCOMPARE(ReadWithPymodbus(nPort, lstPoints), lstExpected);

        // Learn from requests, in the table's tool bar.
        const auto fnLearnButton = InWindow("CWTMainWidget", Both(OfClass("QToolButton"),
                                                                  WithTip(GetMsgText(MSG_LEARN) + "\n"
                                                                          + GetMsgText(MSG_LEARN_TIP))));
        QVERIFY(!objD.WaitFind(fnLearnButton).value("chk").toBool());
        QVERIFY(objD.Click(fnLearnButton));
        QTRY_VERIFY_WITH_TIMEOUT(objD.Find(fnLearnButton).value("chk").toBool(), CWindowDriver::WAIT_MS);
        QStringList lstPdus;
        QStringList lstAnswers;
        for (const auto &arrPoll : LearnPolls) {
            lstPdus << arrPoll[0];
            lstAnswers << arrPoll[1];
        }
        QProcess objMaster;
        objMaster.start(peers::Python(),
                        QStringList{peers::Script("pymodbus_pdu_client.py"), "--tcp", QString::number(nPort)} + lstPdus);
        QVERIFY(objMaster.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(objMaster.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), lstAnswers);

        // The table shows the learnt points behind the map's, the written one holding its value.
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(objD), MAP_POINTS + 16, CWindowDriver::WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(
            CWindowDriver::Item(DataTable(objD), CWindowDriver::Cell(MAP_POINTS + 2, VALUE_COLUMN)).value("text").toString(),
            QString("1234"), CWindowDriver::WAIT_MS);
        const QString strShotDir = ProgramScreenshotDir("datapointtools");
        QVERIFY(!strShotDir.isEmpty());
        const QString strShot = strShotDir + "/program-learnt-en.png";
        QFile::remove(strShot);
        QVERIFY(objD.Display().saveWindowShot(objD.Find(OfClass("CWTMainWidget")).value("wid").toString().toLatin1(),
                                              strShot));

        // Saved, the profile holds exactly the polled addresses as learnt points.
        const QByteArray objOld = FileBytes(objD.ProfilePath());
        QVERIFY(objD.PickMenuEntry("saveAction"));
        const QByteArray objSaved = objD.WaitFileChanged(objD.ProfilePath(), objOld);
        QList<QPair<int, int>> lstExpectedLearnt;
        for (int i = 0; i < 5; ++i)
            lstExpectedLearnt << qMakePair(HOLDING_REGS, 100 + i);
        for (int i = 0; i < 3; ++i)
            lstExpectedLearnt << qMakePair(INPUT_REGS, 200 + i);
        for (int i = 0; i < 8; ++i)
            lstExpectedLearnt << qMakePair(COILS, 300 + i);
        QCOMPARE(DevicePoints(objSaved, 1, true), lstExpectedLearnt);
        QCOMPARE(DevicePoints(objSaved, 1).size(), MAP_POINTS + lstExpectedLearnt.size());
        QCOMPARE(DeviceAttribute(objSaved, 1, "Learn"), QString("1"));
        QVERIFY(objD.Stop());
    }
};

QTEST_GUILESS_MAIN(TstDataPointProgram)
#include "tst_datapointprogram.moc"
