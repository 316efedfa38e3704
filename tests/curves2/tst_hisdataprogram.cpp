// The korvant program on a real X display (Xvfb) with the demo profile set to
// record its master's three points every second: the history page shows
// today's rows after Refresh, and the history curve viewer plots the points
// once they are added: the legend's edit view gives each curve the largest,
// smallest and mean value of its loaded samples, which lie within what was
// recorded.
// Controls are found through the widget tree. Screenshots of both are kept.
// Skipped when Xvfb or the X tools are not installed.

#include "../history/hisfixture.h"
#include "support/programdir.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace match;

namespace {

constexpr int WAIT_MS = 20000;
constexpr int HISTORY_PAGE = 3;
constexpr int MSG_REFRESH = 501;
constexpr int MSG_HISTORY_CURVE = 129;
constexpr int MSG_EDIT_LEGEND = 529;
const char *const MASTER_DEVICE = "[M]NET002-001";
const char *const TIME_FORMAT = "yyyy-MM-dd hh:mm:ss";
// Columns of the viewer's legend table.
constexpr int COL_NAME = 1;
constexpr int COL_MAX = 4;
constexpr int COL_MIN = 5;
constexpr int COL_AVR = 6;

// The history page's table.
QJsonObject PageTable(CWindowDriver &objD)
{
    return objD.Find(InWindow("CWTMainWidget", OfClass("CKvTableView")));
}

// The first row of the page's table shows a time of today in one of its cells.
bool FirstRowShowsToday(const QJsonObject &objTable)
{
    for (const QJsonValue &objValue : objTable.value("items").toArray()) {
        const QJsonObject objItem = objValue.toObject();
        if (objItem.value("row").toInt() != 0)
            continue;
        const QDateTime objTime = QDateTime::fromString(objItem.value("text").toString(), TIME_FORMAT);
        if (objTime.isValid() && objTime.date() == QDate::currentDate())
            return true;
    }
    return false;
}

struct CURVE_STAT_ROW_S
{
    bool bFound = false;
    double fMax = 0.0;
    double fMin = 0.0;
    double fAvr = 0.0;
};

// The legend row of the point in the viewer's table, read as numbers.
CURVE_STAT_ROW_S LegendRow(const QJsonObject &objLegend, const QString &strPoint)
{
    CURVE_STAT_ROW_S stRow;
    const int nRow = CWindowDriver::Item(objLegend, CWindowDriver::ItemText(QString(MASTER_DEVICE) + ":" + strPoint))
                         .value("row")
                         .toInt(-1);
    if (nRow < 0)
        return stRow;
    const auto fnNumber = [&](int nColumn, double &fValue) {
        bool bOk = false;
        const QJsonObject objCell = CWindowDriver::Item(objLegend, CWindowDriver::Cell(nRow, nColumn));
        fValue = objCell.value("text").toString().toDouble(&bOk);
        return bOk;
    };
    stRow.bFound = fnNumber(COL_MAX, stRow.fMax) && fnNumber(COL_MIN, stRow.fMin) && fnNumber(COL_AVR, stRow.fAvr);
    return stRow;
}

} // namespace

class TstHisDataProgram : public QObject
{
    Q_OBJECT

public:
    TstHisDataProgram() { g_stSysPara.Language = 1; }

private slots:
    void historyPageShowsAndPlotsTodaysRows_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("viewerTitle");
        // The master's points 1 to 3 as the profile names them.
        QTest::addColumn<QStringList>("points");
        QTest::newRow("zh") << 0 << "cfg_demo.kel" << QString::fromUtf8("历史数据曲线查看器")
                            << QStringList{QString::fromUtf8("温度"), QString::fromUtf8("压力"),
                                           QString::fromUtf8("液位")};
        QTest::newRow("en") << 1 << "cfg_demo_en.kel" << "History Data Curve Viewer"
                            << QStringList{"Temperature", "Pressure", "Level"};
    }
    void historyPageShowsAndPlotsTodaysRows();
};

void TstHisDataProgram::historyPageShowsAndPlotsTodaysRows()
{
    QFETCH(int, language);
    QFETCH(QString, profile);
    QFETCH(QString, viewerTitle);
    QFETCH(QStringList, points);
    KORVANT_SKIP_WITHOUT_X_TOOLS("sqlite3");
    g_stSysPara.Language = language;
    const auto fnRestore = qScopeGuard([] { g_stSysPara.Language = 1; });

    // The demo with its master's first three points recorded every second.
    CWindowDriver objD;
    CWindowDriver::DISPLAY_SETUP_S stSetup;
    stSetup.nLanguage = language;
    stSetup.strDemo = profile;
    objD.SetUp(stSetup);
    bool bShaped = false;
    QVERIFY2(objD.Start(
                 [&bShaped](QByteArray &objXml) {
                     bShaped = objXml.contains("<HISDATA />");
                     objXml.replace("<HISDATA />", "<HISDATA><DEVICE ID=\"2\"><DATA ID=\"1\"/><DATA ID=\"2\"/>"
                                                   "<DATA ID=\"3\"/></DEVICE></HISDATA>");
                     return true;
                 },
                 [](const QString &strDir) {
                     QFile objIni(strDir + "/app_para.ini");
                     if (objIni.open(QIODevice::Append))
                         objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
                 }),
             qPrintable(objD.Error()));
    QVERIFY(bShaped);

    // The recorder writes a row a second into today's file beside the program.
    const QString strDay = objD.FilePath("db_file/hisdata%1.db").arg(QDate::currentDate().toString("yyyyMMdd"));
    int nValues = 0;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && nValues < 3) {
        QTest::qWait(300);
        if (QFile::exists(strDay))
            nValues = hisfixture::SqliteLines(strDay, "select count(D_1) from hisdata_2").value(0).toInt();
    }
    QVERIFY2(nValues >= 3, qPrintable(QString::number(nValues)));

    const QString strDir = ProgramScreenshotDir("curves2");
    QVERIFY(!strDir.isEmpty());
    const QString strLang = language == 0 ? "zh" : "en";
    QVERIFY(objD.ClickTab(HISTORY_PAGE));
    QVERIFY(objD.Click(ToolButton(MSG_REFRESH)));
    QTRY_VERIFY2_WITH_TIMEOUT(FirstRowShowsToday(PageTable(objD)), "the first row of today's table shows no time",
                              WAIT_MS);
    const QString strMain = objD.Find(OfClass("CWTMainWidget")).value("wid").toString();
    QVERIFY(objD.Display().saveWindowShot(strMain.toLatin1(),
                                          QString("%1/history-page-live-%2.png").arg(strDir, strLang)));

    // The viewer, then its data-point choice: tick the three points, OK.
    QVERIFY(objD.Click(ToolButton(MSG_HISTORY_CURVE)));
    const QJsonObject objViewer = objD.WaitFind(Both(OfClass("CDlgHisDataCurve"), WithText(viewerTitle)));
    QVERIFY2(!objViewer.isEmpty(), "the history curve viewer did not open");
    const auto fnViewerTool = [](int nMsgID) {
        return InWindow("CDlgHisDataCurve", Both(OfClass("QToolButton"), WithTip(GetMsgText(nMsgID))));
    };
    QVERIFY(objD.Click(fnViewerTool(MSG_ADD)));
    QVERIFY(objD.PickPoints(MASTER_DEVICE, points));

    // A legend row for each point, then the curves as they are drawn.
    const WidgetMatch fnLegend = InWindow("CDlgHisDataCurve", OfClass("CKvTableWidget"));
    const auto fnListed = [&] {
        const QJsonObject objLegend = objD.Find(fnLegend);
        for (const QString &strPoint : points) {
            if (CWindowDriver::Item(objLegend, CWindowDriver::ItemText(QString(MASTER_DEVICE) + ":" + strPoint))
                    .isEmpty())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fnListed(), WAIT_MS);
    QTest::qWait(500);
    QVERIFY(objD.Display().saveWindowShot(objViewer.value("wid").toString().toLatin1(),
                                          QString("%1/history-curve-live-%2.png").arg(strDir, strLang)));

    // The legend's edit view shows what each curve holds: the largest,
    // smallest and mean value of its samples.
    QVERIFY(objD.Click(fnViewerTool(MSG_EDIT_LEGEND)));
    const auto fnAllStated = [&] {
        const QJsonObject objLegend = objD.Find(fnLegend);
        for (const QString &strPoint : points) {
            if (!LegendRow(objLegend, strPoint).bFound)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fnAllStated(), WAIT_MS);
    const QJsonObject objLegend = objD.Find(fnLegend);
    for (int i = 0; i < points.size(); ++i) {
        const CURVE_STAT_ROW_S stRow = LegendRow(objLegend, points.at(i));
        QVERIFY2(stRow.bFound, qPrintable("no curve of " + points.at(i)));
        // What was recorded up to now holds what the viewer loaded before
        // (the values are stored as text).
        const QString strSql = QString("select min(cast(D_%1 as real)), max(cast(D_%1 as real)) from hisdata_2");
        const QStringList lstRange = hisfixture::SqliteLines(strDay, strSql.arg(i + 1)).value(0).split('|');
        QCOMPARE(lstRange.size(), 2);
        const double fRecordedMin = lstRange.at(0).toDouble();
        const double fRecordedMax = lstRange.at(1).toDouble();
        const QString strStat = QString("%1: min %2, mean %3, max %4; recorded %5 to %6")
                                    .arg(points.at(i))
                                    .arg(stRow.fMin)
                                    .arg(stRow.fAvr)
                                    .arg(stRow.fMax)
                                    .arg(fRecordedMin)
                                    .arg(fRecordedMax);
        // The legend shows six digits.
        const auto fnSlack = [](double fValue) { return 1e-5 * qMax(1.0, qAbs(fValue)); };
        QVERIFY2(stRow.fMin <= stRow.fAvr && stRow.fAvr <= stRow.fMax, qPrintable(strStat));
        QVERIFY2(fRecordedMin - fnSlack(fRecordedMin) <= stRow.fMin
                     && stRow.fMax <= fRecordedMax + fnSlack(fRecordedMax),
                 qPrintable(strStat));
        // The temperature moves all the time (a sine about 25): its curve has
        // more than one sample, and no value it lacks is taken for one.
        if (i == 0)
            QVERIFY2(stRow.fMin < stRow.fMax, qPrintable(strStat));
    }

    QVERIFY(objD.Stop());
}

QTEST_GUILESS_MAIN(TstHisDataProgram)
#include "tst_hisdataprogram.moc"
