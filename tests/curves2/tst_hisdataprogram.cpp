// The korvant program on a real X display (Xvfb) with the demo profile set to
// record its master's three points every second: the history page shows
// today's rows after Refresh, and the history curve viewer plots the points
// once they are added. Screenshots of both are kept. Skipped when Xvfb or
// the X tools are not installed.

#include "../history/hisfixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int WAIT_MS = 20000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";

// Places in the windows of the program's fixed layout: the History tab of the
// title band, the page's Refresh and Curve actions, the viewer's Add action.
const QPoint HISTORY_TAB(500, 35);
const QPoint PAGE_REFRESH(379, 93);
const QPoint PAGE_CURVE(795, 93);
const QPoint VIEWER_ADD(22, 22);
// The DateTime cell of the table's first row, and the viewer's plot area.
const QRect FIRST_ROW_TIME(30, 150, 140, 16);
const QRect PLOT_AREA(50, 70, 640, 470);

int DarkPixels(const QImage &objImage, const QRect &objRect)
{
    int nCount = 0;
    for (int y = objRect.top(); y <= objRect.bottom() && y < objImage.height(); ++y) {
        for (int x = objRect.left(); x <= objRect.right() && x < objImage.width(); ++x)
            nCount += objImage.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    }
    return nCount;
}

// Pixels of a curve colour: clearly coloured or black, not the grey grid.
int CurvePixels(const QImage &objImage, const QRect &objRect)
{
    int nCount = 0;
    for (int y = objRect.top(); y <= objRect.bottom() && y < objImage.height(); ++y) {
        for (int x = objRect.left(); x <= objRect.right() && x < objImage.width(); ++x) {
            const QColor objColor = objImage.pixelColor(x, y);
            nCount += (objColor.hsvSaturation() > 120 || objColor.lightness() < 60) ? 1 : 0;
        }
    }
    return nCount;
}

QStringList VisibleWindows(const XvfbDisplay &objDisplay)
{
    return QString::fromLatin1(objDisplay.run("xdotool", {"search", "--onlyvisible", "--name", "."}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QSize WindowSize(const XvfbDisplay &objDisplay, const QByteArray &objID)
{
    // "WIDTH=684\nHEIGHT=500\n..." from --shell.
    QSize objSize;
    const QString strOut = QString::fromLatin1(objDisplay.run("xdotool", {"getwindowgeometry", "--shell", objID}));
    for (const QString &strLine : strOut.split(QLatin1Char('\n'))) {
        if (strLine.startsWith(QLatin1String("WIDTH=")))
            objSize.setWidth(strLine.mid(6).toInt());
        else if (strLine.startsWith(QLatin1String("HEIGHT=")))
            objSize.setHeight(strLine.mid(7).toInt());
    }
    return objSize;
}

} // namespace

class TstHisDataProgram : public QObject
{
    Q_OBJECT

private slots:
    void historyPageShowsAndPlotsTodaysRows_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("viewerTitle");
        QTest::newRow("zh") << 0 << "cfg_demo.kel" << QString::fromUtf8("历史数据曲线查看器");
        QTest::newRow("en") << 1 << "cfg_demo_en.kel" << "History Data Curve Viewer";
    }
    void historyPageShowsAndPlotsTodaysRows();
};

void TstHisDataProgram::historyPageShowsAndPlotsTodaysRows()
{
    QFETCH(int, language);
    QFETCH(QString, profile);
    QFETCH(QString, viewerTitle);
    KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
    XvfbDisplay objDisplay;
    QVERIFY2(objDisplay.start(), "no X display could be started");

    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
    {
        QFile objIni(objDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::Append));
        objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
    }
    // The demo with its master's Temperature, Pressure and Level recorded, and
    // its slave on a port nobody holds.
    {
        QFile objDemo(QFileInfo(buildtree::Program()).absolutePath() + "/" + profile);
        QVERIFY(objDemo.open(QIODevice::ReadOnly));
        QString strText = QString::fromUtf8(objDemo.readAll());
        QVERIFY(strText.contains("<HISDATA />"));
        strText.replace("<HISDATA />",
                        "<HISDATA><DEVICE ID=\"2\"><DATA ID=\"1\"/><DATA ID=\"2\"/><DATA ID=\"3\"/></DEVICE></HISDATA>");
        QCOMPARE(strText.count("\"5020\""), 2);
        strText.replace("\"5020\"", QString("\"%1\"").arg(peers::FreeTcpPort()));
        QFile objOut(objDir.filePath(profile));
        QVERIFY(objOut.open(QIODevice::WriteOnly));
        objOut.write(strText.toUtf8());
    }

    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(objDir.path());
    objProgram.process().setProcessEnvironment(objDisplay.environment());
    QVERIFY2(objProgram.start(objDir.filePath("korvant"), {profile}), qPrintable(objProgram.lastError()));
    const QByteArray objMain = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, WAIT_MS);
    QVERIFY2(!objMain.isEmpty(), objProgram.output().constData());

    // The recorder writes a row a second into today's file beside the program.
    const QString strDay = objDir.filePath("db_file/hisdata%1.db").arg(QDate::currentDate().toString("yyyyMMdd"));
    int nValues = 0;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && nValues < 3) {
        QTest::qWait(300);
        if (QFile::exists(strDay))
            nValues = hisfixture::SqliteLines(strDay, "select count(D_1) from hisdata_2").value(0).toInt();
    }
    QVERIFY2(nValues >= 3, qPrintable(QString::number(nValues)));

    const QString strShot = objDir.filePath("shot.png");
    const auto grab = [&](const QByteArray &objWindow) {
        objDisplay.saveWindowShot(objWindow, strShot);
        return QImage(strShot);
    };
    objDisplay.clickAt(objMain, HISTORY_TAB);
    QTest::qWait(500);
    objDisplay.clickAt(objMain, PAGE_REFRESH);
    QImage objPage;
    objDeadline.setRemainingTime(WAIT_MS);
    do {
        QTest::qWait(300);
        objPage = grab(objMain);
    } while (!objDeadline.hasExpired() && DarkPixels(objPage, FIRST_ROW_TIME) < 50);
    QVERIFY2(DarkPixels(objPage, FIRST_ROW_TIME) >= 50, "the first row of today's table shows no time");
    const QString strDir = ProgramScreenshotDir("curves2");
    QVERIFY(!strDir.isEmpty());
    const QString strLang = language == 0 ? "zh" : "en";
    QVERIFY(objPage.save(QString("%1/history-page-live-%2.png").arg(strDir, strLang)));

    // The viewer, then its data-point choice: tick the three points, OK.
    objDisplay.clickAt(objMain, PAGE_CURVE);
    const QByteArray objViewer = objDisplay.waitForWindow(viewerTitle, objProgram, WAIT_MS);
    QVERIFY(!objViewer.isEmpty());
    QTest::qWait(500);
    const QStringList lstBefore = VisibleWindows(objDisplay);
    objDisplay.clickAt(objViewer, VIEWER_ADD);
    QByteArray objChoice;
    objDeadline.setRemainingTime(WAIT_MS);
    while (!objDeadline.hasExpired() && objChoice.isEmpty()) {
        QTest::qWait(200);
        for (const QString &strID : VisibleWindows(objDisplay)) {
            if (!lstBefore.contains(strID))
                objChoice = strID.toLatin1();
        }
    }
    QVERIFY(!objChoice.isEmpty());
    QTest::qWait(500);
    const QSize objSize = WindowSize(objDisplay, objChoice);
    QVERIFY(objSize.width() > 400);
    // Rows of 30 px under a 40 px header; the tick column ends 26 px from the right.
    for (int nRow = 0; nRow < 3; ++nRow) {
        objDisplay.clickAt(objChoice, QPoint(objSize.width() - 89, 85 + 30 * nRow));
        QTest::qWait(200);
    }
    objDisplay.clickAt(objChoice, QPoint(objSize.width() / 2 - 75, objSize.height() - 20));
    QImage objCurve;
    objDeadline.setRemainingTime(WAIT_MS);
    do {
        QTest::qWait(300);
        objCurve = grab(objViewer);
    } while (!objDeadline.hasExpired() && CurvePixels(objCurve, PLOT_AREA) < 200);
    QVERIFY(objCurve.save(QString("%1/history-curve-live-%2.png").arg(strDir, strLang)));
    QVERIFY2(CurvePixels(objCurve, PLOT_AREA) >= 200, "no curve in the viewer's plot");

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstHisDataProgram)
#include "tst_hisdataprogram.moc"
