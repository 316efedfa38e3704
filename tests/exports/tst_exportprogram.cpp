// The korvant program on a real X display (Xvfb) with the demo profile, its
// exports used as a user would: the alarm page's Export writes the history
// view with cells that hold ";", "," and quotes whole, and writes nothing for
// an empty view; a data point named with a comma, quotes and a character GBK
// lacks keeps its name whole in the history page's export and in a
// real-time curve's export, read back by Python's csv module, which is
// replayed and exported again. File dialogs are answered by typing the
// path. Skipped when Xvfb or the X tools are not installed.

#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/pythoncsv.h"
#include "support/xvfbdisplay.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

constexpr int WAIT_MS = 20000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
const char *const PROFILE = "cfg_demo_en.kel";

// Places in the windows of the program's fixed layout (English): the title
// band's tabs are 140 px wide from 10 px in; the alarm page's toolbar; the
// data page's curve button; the real-time panel's Replay and Export actions.
QPoint TabCentre(int nIndex)
{
    return QPoint(10 + 140 * nIndex + 70, 35);
}
const QPoint HISTORY_EXPORT(848, 93);
const QPoint RANGE_OK(218, 527);
const QPoint DEVICE_FIRST_TICK(318, 85);
const QPoint DEVICE_OK(115, 480);
const QPoint ALARM_HISTORY_VIEW(235, 96);
const QPoint ALARM_EXPORT(735, 96);
const QPoint DATA_PAGE_CURVE(611, 97);
const QPoint PANEL_REPLAY(326, 38);
const QPoint PANEL_EXPORT(365, 38);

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

class ProgramRun
{
public:
    // Starts korvant in its own folder with the profile text; false with a
    // reason in strError when the program or its window does not come up.
    bool start(const QString &strProfile, const std::function<void(const QString &)> &fnPrepare = {})
    {
        if (!m_objDisplay.start()) {
            m_strError = "no X display could be started";
            return false;
        }
        if (!m_objDir.isValid() || !PrepareProgramDir(m_objDir.path(), KORVANT_PROGRAM, 1)) {
            m_strError = "no program folder";
            return false;
        }
        QFile objOut(m_objDir.filePath(PROFILE));
        if (!objOut.open(QIODevice::WriteOnly) || objOut.write(strProfile.toUtf8()) < 0) {
            m_strError = "profile not written";
            return false;
        }
        objOut.close();
        QDir(m_objDir.path()).mkpath("db_file");
        if (fnPrepare)
            fnPrepare(m_objDir.path());
        m_objProgram.process().setWorkingDirectory(m_objDir.path());
        m_objProgram.process().setProcessEnvironment(m_objDisplay.environment());
        if (!m_objProgram.start(m_objDir.filePath("korvant"), {PROFILE})) {
            m_strError = m_objProgram.lastError();
            return false;
        }
        m_objMain = m_objDisplay.waitForWindow(WINDOW_TITLE, m_objProgram, WAIT_MS);
        if (m_objMain.isEmpty()) {
            m_strError = QString::fromLocal8Bit(m_objProgram.output());
            return false;
        }
        QTest::qWait(500);
        return true;
    }

    // Clicks where the window's action is and answers the file dialog it
    // opens (titled strDialog) with the path.
    bool chooseFile(const QByteArray &objWindow, const QPoint &objAction, const QString &strDialog, const QString &strPath)
    {
        m_objDisplay.clickAt(objWindow, objAction);
        const QByteArray objDialog = m_objDisplay.waitForWindow(strDialog, m_objProgram, WAIT_MS);
        if (objDialog.isEmpty())
            return false;
        QTest::qWait(300);
        // The name field has the focus and may hold a proposed name.
        m_objDisplay.run("xdotool", {"key", "--clearmodifiers", "ctrl+a"});
        m_objDisplay.run("xdotool", {"type", "--delay", "5", strPath});
        m_objDisplay.run("xdotool", {"key", "Return"});
        return true;
    }

    bool stop()
    {
        if (::kill(pid_t(m_objProgram.process().processId()), SIGTERM) != 0 || !m_objProgram.waitForEnd(WAIT_MS))
            return false;
        return m_objProgram.process().exitStatus() == QProcess::NormalExit && m_objProgram.process().exitCode() == 0;
    }

    XvfbDisplay &display() { return m_objDisplay; }
    PeerProcess &program() { return m_objProgram; }
    QByteArray mainWindow() const { return m_objMain; }
    QString path(const QString &strName) const { return m_objDir.filePath(strName); }
    QString error() const { return m_strError; }

private:
    XvfbDisplay m_objDisplay;
    QTemporaryDir m_objDir;
    PeerProcess m_objProgram;
    QByteArray m_objMain;
    QString m_strError;
};

// The demo profile, its slave on a port nobody holds.
QString DemoProfile()
{
    QFile objDemo(QFileInfo(KORVANT_PROGRAM).absolutePath() + "/" + PROFILE);
    if (!objDemo.open(QIODevice::ReadOnly))
        return QString();
    QString strText = QString::fromUtf8(objDemo.readAll());
    strText.replace("\"5020\"", QString("\"%1\"").arg(peers::FreeTcpPort()));
    return strText;
}

const char *const TRICKY_NAME = "\u6e29\u5ea6,A \"q\" \xf0\x9f\x98\x80";

// The demo with the master's Temperature named TRICKY_NAME; empty when the
// demo is not as expected.
QString TrickyProfile()
{
    QString strProfile = DemoProfile();
    const int nMaster = strProfile.indexOf("<DEVICE ID=\"2\"");
    const QString strPoint("<DATA ID=\"1\" Name=\"Temperature\"");
    const int nPoint = strProfile.indexOf(strPoint, nMaster);
    if (nMaster < 0 || nPoint < 0)
        return QString();
    QString strName = QString::fromUtf8(TRICKY_NAME);
    strName.replace("\"", "&quot;");
    return strProfile.replace(nPoint, strPoint.size(), "<DATA ID=\"1\" Name=\"" + strName + "\"");
}

} // namespace

class TstExportProgram : public QObject
{
    Q_OBJECT

private slots:
    void alarmExportKeepsCellsWholeAndSkipsAnEmptyView()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
        const QString strProfile = DemoProfile();
        QVERIFY(strProfile.contains("NET002"));
        // A recovered alarm whose name and snapshot hold ";", "," and quotes,
        // in the database as another program would have left it.
        ProgramRun objRun;
        QVERIFY2(objRun.start(strProfile,
                              [](const QString &strDir) {
                                  RunSqlite(strDir + "/db_file/alarmdata.db",
                                            "create table alarm_data(id integer, name string, type string, level string, "
                                            "state_t string, state_c string, time_t datetime, time_c datetime, "
                                            "time_r datetime, data_s string);"
                                            "insert into alarm_data values(7, 'Tank;high, \"A\"', 'Process', 'Major', 'NO', "
                                            "'YES', '2026-03-04 05:06:07', '2026-03-04 05:06:08', '2026-03-04 05:06:09', "
                                            "'Level;1:12; ok ');");
                              }),
                 qPrintable(objRun.error()));
        const QByteArray objMain = objRun.mainWindow();
        objRun.display().clickAt(objMain, TabCentre(2));
        QTest::qWait(500);

        // The active view is empty: no file, not even a header.
        const QString strEmpty = objRun.path("empty.csv");
        QVERIFY(objRun.chooseFile(objMain, ALARM_EXPORT, "Select export path for alarm records", strEmpty));
        QVERIFY(!WaitForFile(strEmpty, 2000));

        objRun.display().clickAt(objMain, ALARM_HISTORY_VIEW);
        QTest::qWait(500);
        const QString strHistory = objRun.path("history.csv");
        QVERIFY(objRun.chooseFile(objMain, ALARM_EXPORT, "Select export path for alarm records", strHistory));
        QVERIFY(WaitForFile(strHistory));
        bool bRead = false;
        const QList<QStringList> lstRows = ReadCsvWithPython(strHistory, ",", "gb18030", &bRead);
        QVERIFY(bRead);
        QCOMPARE(lstRows, (QList<QStringList>{{"ID", "Name", "Type", "Level", "Triggered", "Confirmed", "Trigger Time",
                                               "Confirmed Time", "Recovery Time", "Snapshot"},
                                              {"7", "Tank;high, \"A\"", "Process", "Major", "NO", "YES",
                                               "2026-03-04 05:06:07", "2026-03-04 05:06:08", "2026-03-04 05:06:09",
                                               "Level;1:12; ok "}}));
        QVERIFY(objRun.stop());
    }

    void historyExportKeepsNamesWhole()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
        // The master's two first points recorded every second.
        QString strProfile = TrickyProfile();
        QVERIFY(strProfile.contains("<HISDATA />"));
        strProfile.replace("<HISDATA />", "<HISDATA><DEVICE ID=\"2\"><DATA ID=\"1\"/><DATA ID=\"2\"/></DEVICE></HISDATA>");
        ProgramRun objRun;
        QVERIFY2(objRun.start(strProfile,
                              [](const QString &strDir) {
                                  QFile objIni(strDir + "/app_para.ini");
                                  if (objIni.open(QIODevice::Append))
                                      objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
                              }),
                 qPrintable(objRun.error()));
        const QString strDay = objRun.path("db_file/hisdata%1.db").arg(QDate::currentDate().toString("yyyyMMdd"));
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
        const QByteArray objMain = objRun.mainWindow();
        objRun.display().clickAt(objMain, TabCentre(3));
        QTest::qWait(500);
        objRun.display().clickAt(objMain, HISTORY_EXPORT);
        const QByteArray objRange = objRun.display().waitForWindow("Select Time Range", objRun.program(), WAIT_MS);
        QVERIFY(!objRange.isEmpty());
        QTest::qWait(300);
        objRun.display().clickAt(objRange, RANGE_OK);
        const QByteArray objDevices = objRun.display().waitForWindow("Select Device", objRun.program(), WAIT_MS);
        QVERIFY(!objDevices.isEmpty());
        QTest::qWait(300);
        objRun.display().clickAt(objDevices, DEVICE_FIRST_TICK);
        QTest::qWait(300);
        const QString strFolder = objRun.path("export");
        QVERIFY(QDir().mkpath(strFolder));
        QVERIFY(objRun.chooseFile(objDevices, DEVICE_OK, "Select Export File Location", strFolder));
        QStringList lstFiles;
        objDeadline.setRemainingTime(WAIT_MS);
        while (lstFiles.isEmpty() && !objDeadline.hasExpired()) {
            QTest::qWait(200);
            lstFiles = QDir(strFolder).entryList({"*.csv"}, QDir::Files);
        }
        QCOMPARE(lstFiles.size(), 1);
        // The progress window closes once the file is complete.
        objDeadline.setRemainingTime(WAIT_MS);
        while (!objDeadline.hasExpired()
               && !objRun.display().run("xdotool", {"search", "--onlyvisible", "--name", "Data Exporting"}).isEmpty())
            QTest::qWait(200);
        QTest::qWait(300);

        bool bRead = false;
        const QList<QStringList> lstRows =
            ReadCsvWithPython(strFolder + "/" + lstFiles.first(), CurveSeparator(), "gb18030", &bRead);
        QVERIFY(bRead);
        QVERIFY(lstRows.size() >= 3);
        QCOMPARE(lstRows.first(), (QStringList{"DateTime", QString::fromUtf8(TRICKY_NAME), "Pressure"}));
        for (const QStringList &lstRow : lstRows)
            QCOMPARE(lstRow.size(), 3);
        QVERIFY(objRun.stop());
    }

    void curveExportReadsBackAndReplays()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        // The master's renamed Temperature on the first curve panel.
        QString strProfile = TrickyProfile();
        QVERIFY(strProfile.contains("<CURVE />"));
        strProfile.replace("<CURVE />",
                           "<CURVE><DATA DeviceID=\"2\" DataID=\"1\" IsRightY=\"0\" Color=\"#ffff0000\" spsn=\"0\" /></CURVE>");
        ProgramRun objRun;
        QVERIFY2(objRun.start(strProfile), qPrintable(objRun.error()));
        objRun.display().clickAt(objRun.mainWindow(), DATA_PAGE_CURVE);
        const QByteArray objPanel =
            objRun.display().waitForWindow("Real-time Data Curve Viewer", objRun.program(), WAIT_MS);
        QVERIFY(!objPanel.isEmpty());
        // A few polls onto the curve.
        QTest::qWait(1500);

        const QString strSep = CurveSeparator();
        const QString strFirst = objRun.path("first.csv");
        QVERIFY(objRun.chooseFile(objPanel, PANEL_EXPORT, "Select Export File Location", strFirst));
        QVERIFY(WaitForFile(strFirst));
        bool bRead = false;
        const QList<QStringList> lstFirst = ReadCsvWithPython(strFirst, strSep, "gb18030", &bRead);
        QVERIFY(bRead);
        QVERIFY(lstFirst.size() >= 2);
        const QString strTitle = lstFirst.first().value(1);
        QVERIFY2(strTitle.endsWith(":" + QString::fromUtf8(TRICKY_NAME)), qPrintable(strTitle));
        for (const QStringList &lstRow : lstFirst)
            QCOMPARE(lstRow.size(), 3);

        QVERIFY(objRun.chooseFile(objPanel, PANEL_REPLAY, "Select the data file to be replayed", strFirst));
        QTest::qWait(1000);
        const QString strSecond = objRun.path("second.csv");
        QVERIFY(objRun.chooseFile(objPanel, PANEL_EXPORT, "Select Export File Location", strSecond));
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
        QVERIFY(objRun.stop());
    }
};

QTEST_GUILESS_MAIN(TstExportProgram)
#include "tst_exportprogram.moc"
