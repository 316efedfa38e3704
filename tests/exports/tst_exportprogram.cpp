// The korvant program on a real X display (Xvfb) with the demo profile, its
// exports used as a user would: the alarm page's Export writes the history
// view with cells that hold ";", "," and quotes whole, and writes nothing for
// an empty view; a data point named with a comma, quotes and a character GBK
// lacks keeps its name whole in the history page's export and in a
// real-time curve's export, read back by Python's csv module, which is
// replayed and exported again. Controls are found through the widget tree
// and file dialogs answered by typing the path. Skipped when Xvfb or the X
// tools are not installed.

#include "support/profileedit.h"
#include "support/pythoncsv.h"
#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace match;

namespace {

constexpr int WAIT_MS = 20000;

// Message ids of the controls and of the titles of the windows they open.
enum MSG_ID_EN {
    MSG_REAL_CURVE = 104,
    MSG_HISTORY_ALARM = 372,
    MSG_ALARM_EXPORT_PATH = 379,
    MSG_EXPORT_LOCATION = 505,
    MSG_CURVE_VIEWER = 525,
    MSG_TIME_RANGE_TITLE = 647,
    MSG_SELECT_DEVICE = 649,
    MSG_REPLAY_FILE = 1010,
    MSG_EXPORT_EMPTY = 1148,
};

constexpr int ALARM_PAGE = 2;
constexpr int HISTORY_PAGE = 3;
const char *const MASTER_DEVICE = "[M]NET002-001";
// The device selection's column with the check box that picks a device.
constexpr int COL_DEVICE_SELECT = 2;

// The field separator the curve export takes from the locale (the program
// runs in the test's environment): the digit-group separator, unless a
// time or a number could hold it.
QString CurveSeparator()
{
    const QChar chGroup = QLocale::system().groupSeparator();
    if (chGroup.isNull() || chGroup.isDigit() || chGroup.isSpace() || QString(".-:+eE").contains(chGroup)
        || chGroup == QChar(0xA0) || chGroup == QChar(0x202F))
        return QStringLiteral(";");
    return QString(chGroup);
}

bool RunSqlite(const QString &strFile, const QString &strSql)
{
    QProcess objTool;
    objTool.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), strFile, strSql});
    return objTool.waitForFinished(10000) && objTool.exitStatus() == QProcess::NormalExit && objTool.exitCode() == 0;
}

bool WaitForFile(const QString &strPath, int nWaitMs = WAIT_MS)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!QFile::exists(strPath) && !objDeadline.hasExpired())
        QTest::qWait(100);
    // The file is put in place whole; a moment more for the program to be done with it.
    QTest::qWait(200);
    return QFile::exists(strPath);
}

// A tool button of the window by its tool tip: the top left one where
// several panels show the same buttons.
WidgetMatch PanelTool(CWindowDriver &objD, const QString &strWindow, int nMsgID)
{
    const WidgetMatch fnTool = InWindow(strWindow, Both(OfClass("QToolButton"), WithTip(GetMsgText(nMsgID))));
    QList<QJsonObject> lstTools = objD.FindAll(fnTool);
    if (lstTools.isEmpty())
        return fnTool;
    std::sort(lstTools.begin(), lstTools.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QRect objA = RectOf(a);
        const QRect objB = RectOf(b);
        return objA.y() != objB.y() ? objA.y() < objB.y() : objA.x() < objB.x();
    });
    const QRect objFirst = RectOf(lstTools.first());
    return Both(fnTool, [objFirst](const QJsonObject &objW) { return RectOf(objW) == objFirst; });
}

// Clicks the control and answers the file dialog it opens, titled with the
// message's text, with the path.
bool ChooseFileFrom(CWindowDriver &objD, const WidgetMatch &fnControl, int nTitleMsgID, const QString &strPath)
{
    if (!objD.Click(fnControl)) {
        qWarning("the control that opens \"%s\" is not on the screen", qPrintable(GetMsgText(nTitleMsgID)));
        return false;
    }
    if (objD.WaitFind(Both(OfClass("QFileDialog"), WithText(GetMsgText(nTitleMsgID)))).isEmpty()) {
        qWarning("no file dialog \"%s\" on the screen", qPrintable(GetMsgText(nTitleMsgID)));
        return false;
    }
    return objD.ChooseFile(strPath);
}

const char *const TRICKY_NAME = "\u6e29\u5ea6,A \"q\" \xf0\x9f\x98\x80";

// The demo with the master's Temperature named TRICKY_NAME; false when the
// demo is not as expected.
bool MakeTricky(QString &strProfile)
{
    const int nMaster = strProfile.indexOf("<DEVICE ID=\"2\"");
    const QString strPoint("<DATA ID=\"1\" Name=\"Temperature\"");
    const int nPoint = strProfile.indexOf(strPoint, nMaster);
    if (nMaster < 0 || nPoint < 0)
        return false;
    QString strName = QString::fromUtf8(TRICKY_NAME);
    strName.replace("\"", "&quot;");
    strProfile.replace(nPoint, strPoint.size(), "<DATA ID=\"1\" Name=\"" + strName + "\"");
    return true;
}

// The demo with TRICKY_NAME whose empty element strEmpty is replaced by
// strFilled; bShaped tells whether the demo was as expected.
CWindowDriver::ProfileEdit TrickyProfile(const QString &strEmpty, const QString &strFilled, bool &bShaped)
{
    return [strEmpty, strFilled, &bShaped](QByteArray &objXml) {
        QString strProfile = QString::fromUtf8(objXml);
        bShaped = MakeTricky(strProfile) && strProfile.contains(strEmpty);
        objXml = strProfile.replace(strEmpty, strFilled).toUtf8();
        return true;
    };
}

} // namespace

class TstExportProgram : public QObject
{
    Q_OBJECT

public:
    TstExportProgram() { g_stSysPara.Language = 1; }

private slots:
    void alarmExportKeepsCellsWholeAndSkipsAnEmptyView()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
        // A recovered alarm whose name and snapshot hold ";", "," and quotes,
        // in the database as another program would have left it; its times
        // as the program keeps them, written with a dot before the
        // milliseconds, and the snapshot of an earlier version without its
        // closing blank.
        bool bDemo = false;
        CWindowDriver objD;
        QVERIFY2(objD.Start(
                     [&bDemo](QByteArray &objXml) {
                         // Without the demo's alarms: its temperature alarm
                         // would fill the active view and the history.
                         bDemo = objXml.contains("NET002");
                         return profileedit::ReplaceElement(objXml, "ALARM_LIST",
                                                            "<ALARM_LIST>\n\t\t<TYPELIST />\n\t</ALARM_LIST>");
                     },
                     [](const QString &strDir) {
                         QDir(strDir).mkpath("db_file");
                         RunSqlite(strDir + "/db_file/alarmdata.db",
                                   "create table alarm_data(id integer, name string, type string, level string, "
                                   "state_t string, state_c string, time_t datetime, time_c datetime, "
                                   "time_r datetime, data_s string);"
                                   "insert into alarm_data values(7, 'Tank;high, \"A\"', 'Process', 'Major', 'NO', "
                                   "'YES', '2026-03-04 05:06:07:386', '2026-03-04 05:06:08:001', '2026-03-04 05:06:09:999', "
                                   "'Level;1:12; ok ');");
                     }),
                 qPrintable(objD.Error()));
        QVERIFY(bDemo);
        QVERIFY(objD.ClickTab(ALARM_PAGE));

        // The active view is empty: no file, not even a header, and a toast says why.
        const QString strEmpty = objD.FilePath("empty.csv");
        QVERIFY(ChooseFileFrom(objD, ToolButton(MSG_EXPORT), MSG_ALARM_EXPORT_PATH, strEmpty));
        QVERIFY(!objD.WaitFind(ToastOver("CWTMainWidget", MSG_EXPORT_EMPTY)).isEmpty());
        QVERIFY(!WaitForFile(strEmpty, 2000));

        QVERIFY(objD.Click(ToolButton(MSG_HISTORY_ALARM)));
        QVERIFY(!objD.WaitFind(Both(ToolButton(MSG_HISTORY_ALARM), [](const QJsonObject &objW) {
                         return objW.value("chk").toBool();
                     })).isEmpty());
        const QString strHistory = objD.FilePath("history.csv");
        QVERIFY(ChooseFileFrom(objD, ToolButton(MSG_EXPORT), MSG_ALARM_EXPORT_PATH, strHistory));
        QVERIFY(WaitForFile(strHistory));
        bool bRead = false;
        const QList<QStringList> lstRows = ReadCsvWithPython(strHistory, ",", "gb18030", &bRead);
        QVERIFY(bRead);
        QCOMPARE(lstRows, (QList<QStringList>{{"ID", "Name", "Type", "Level", "Triggered", "Confirmed", "Trigger Time",
                                               "Confirmed Time", "Recovery Time", "Snapshot"},
                                              {"7", "Tank;high, \"A\"", "Process", "Major", "NO", "YES",
                                               "2026-03-04 05:06:07.386", "2026-03-04 05:06:08.001",
                                               "2026-03-04 05:06:09.999", "Level;1:12; ok"}}));
        QVERIFY(objD.Stop());
    }

    void historyExportKeepsNamesWhole()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
        // The master's two first points recorded every second.
        bool bShaped = false;
        CWindowDriver objD;
        QVERIFY2(objD.Start(TrickyProfile("<HISDATA />",
                                          "<HISDATA><DEVICE ID=\"2\"><DATA ID=\"1\"/><DATA ID=\"2\"/></DEVICE></HISDATA>",
                                          bShaped),
                            [](const QString &strDir) {
                                QDir(strDir).mkpath("db_file");
                                QFile objIni(strDir + "/app_para.ini");
                                if (objIni.open(QIODevice::Append))
                                    objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
                            }),
                 qPrintable(objD.Error()));
        QVERIFY(bShaped);
        const QString strDay = objD.FilePath("db_file/hisdata%1.db").arg(QDate::currentDate().toString("yyyyMMdd"));
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired()) {
            QTest::qWait(300);
            QProcess objTool;
            objTool.start("sqlite3", {"-cmd", ".timeout 5000", strDay, "select count(*) from hisdata_2"});
            if (objTool.waitForFinished(10000) && objTool.readAllStandardOutput().trimmed().toInt() >= 3)
                break;
        }
        QVERIFY(!objDeadline.hasExpired());

        // Export, today's whole day, the master, a folder.
        QVERIFY(objD.ClickTab(HISTORY_PAGE));
        QVERIFY(objD.Click(ToolButton(MSG_EXPORT)));
        QVERIFY(!objD.WaitFind(Both(OfClass("CDateTimeRangeSel"), WithText(GetMsgText(MSG_TIME_RANGE_TITLE)))).isEmpty());
        QVERIFY(objD.Click(Button("CDateTimeRangeSel", MSG_OK)));
        QVERIFY(!objD.WaitFind(Both(OfClass("CDlgDeviceSel"), WithText(GetMsgText(MSG_SELECT_DEVICE)))).isEmpty());
        const auto fnMasterTick = [&objD] {
            const QJsonObject objTable = objD.WaitFind(InWindow("CDlgDeviceSel", OfClass("CKvTableWidget")));
            const int nRow = CWindowDriver::Item(objTable, CWindowDriver::ItemText(MASTER_DEVICE)).value("row").toInt(-1);
            return CWindowDriver::Item(objTable, CWindowDriver::Cell(nRow, COL_DEVICE_SELECT));
        };
        const QJsonObject objTick = fnMasterTick();
        QVERIFY(!objTick.isEmpty());
        // The table ticks a cell clicked anywhere; its check box alone would tick it twice.
        objD.ClickAt(RectOf(objTick).center());
        QTRY_VERIFY_WITH_TIMEOUT(fnMasterTick().value("chk").toBool(), WAIT_MS);
        const QString strFolder = objD.FilePath("export");
        QVERIFY(QDir().mkpath(strFolder));
        QVERIFY(ChooseFileFrom(objD, Button("CDlgDeviceSel", MSG_OK), MSG_EXPORT_LOCATION, strFolder));
        QStringList lstFiles;
        objDeadline.setRemainingTime(WAIT_MS);
        while (lstFiles.isEmpty() && !objDeadline.hasExpired()) {
            QTest::qWait(200);
            lstFiles = QDir(strFolder).entryList({"*.csv"}, QDir::Files);
        }
        QCOMPARE(lstFiles.size(), 1);
        // The progress window closes once the file is complete.
        QVERIFY(objD.WaitGone(OfClass("CDlgProgress"), WAIT_MS));
        QTest::qWait(300);

        bool bRead = false;
        const QList<QStringList> lstRows =
            ReadCsvWithPython(strFolder + "/" + lstFiles.first(), CurveSeparator(), "gb18030", &bRead);
        QVERIFY(bRead);
        QVERIFY(lstRows.size() >= 3);
        QCOMPARE(lstRows.first(), (QStringList{"DateTime", QString::fromUtf8(TRICKY_NAME), "Pressure"}));
        for (const QStringList &lstRow : lstRows)
            QCOMPARE(lstRow.size(), 3);
        QVERIFY(objD.Stop());
    }

    void curveExportReadsBackAndReplays()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        // The master's renamed Temperature on the first curve panel.
        bool bShaped = false;
        CWindowDriver objD;
        QVERIFY2(objD.Start(TrickyProfile(
                     "<CURVE />",
                     "<CURVE><DATA DeviceID=\"2\" DataID=\"1\" IsRightY=\"0\" Color=\"#ffff0000\" spsn=\"0\" /></CURVE>",
                     bShaped)),
                 qPrintable(objD.Error()));
        QVERIFY(bShaped);
        QVERIFY(objD.Click(ToolButton(MSG_REAL_CURVE)));
        QVERIFY(!objD.WaitFind(Both(OfClass("CDlgRealCurveMgr"), WithText(GetMsgText(MSG_CURVE_VIEWER)))).isEmpty());
        // A few polls onto the curve.
        QTest::qWait(1500);

        const QString strPanel = "CDlgRealCurveMgr";
        const QString strSep = CurveSeparator();
        const QString strFirst = objD.FilePath("first.csv");
        QVERIFY(ChooseFileFrom(objD, PanelTool(objD, strPanel, MSG_EXPORT), MSG_EXPORT_LOCATION, strFirst));
        QVERIFY(WaitForFile(strFirst));
        bool bRead = false;
        const QList<QStringList> lstFirst = ReadCsvWithPython(strFirst, strSep, "gb18030", &bRead);
        QVERIFY(bRead);
        QVERIFY(lstFirst.size() >= 2);
        const QString strTitle = lstFirst.first().value(1);
        QVERIFY2(strTitle.endsWith(":" + QString::fromUtf8(TRICKY_NAME)), qPrintable(strTitle));
        for (const QStringList &lstRow : lstFirst)
            QCOMPARE(lstRow.size(), 3);

        QVERIFY(ChooseFileFrom(objD, PanelTool(objD, strPanel, MSG_REPLAY_FILE), MSG_REPLAY_FILE, strFirst));
        QTest::qWait(1000);
        const QString strSecond = objD.FilePath("second.csv");
        QVERIFY(ChooseFileFrom(objD, PanelTool(objD, strPanel, MSG_EXPORT), MSG_EXPORT_LOCATION, strSecond));
        QVERIFY(WaitForFile(strSecond));
        const QList<QStringList> lstSecond = ReadCsvWithPython(strSecond, strSep, "gb18030", &bRead);
        QVERIFY(bRead);
        QCOMPARE(lstSecond.value(0).mid(0, 4), (QStringList{"Time", strTitle, "Time", "RP_" + strTitle + "_1"}));
        // The replayed curve holds the points of the first file.
        QStringList lstReplayed;
        for (int i = 1; i < lstSecond.size() && !lstSecond.at(i).value(2).isEmpty(); ++i)
            lstReplayed << lstSecond.at(i).value(2) + "=" + lstSecond.at(i).value(3);
        QStringList lstExported;
        for (int i = 1; i < lstFirst.size(); ++i)
            lstExported << lstFirst.at(i).value(0) + "=" + lstFirst.at(i).value(1);
        QCOMPARE(lstReplayed, lstExported);
        QVERIFY(objD.Stop());
    }
};

QTEST_GUILESS_MAIN(TstExportProgram)
#include "tst_exportprogram.moc"
