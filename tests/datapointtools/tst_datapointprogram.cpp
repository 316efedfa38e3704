// The korvant program on a real X display (Xvfb) with the demo profile, used
// as a user would: the add button of the slave's data table opens the add
// dialog, a count of 5 is typed and confirmed, the table shows the new
// points, and the main menu's Save Profile writes them into the profile, in
// the device's order behind the last point with stepped addresses. Controls
// are found through the widget tree. A screenshot is kept. Skipped when Xvfb
// or the X tools are not installed.

#include "support/programdir.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>

using namespace match;

namespace {

constexpr int ADDED = 5;
constexpr int MSG_ADD_DATA = 422;

// The (block, address) of each data point of a device in a profile, in order.
QList<QPair<int, int>> DevicePoints(const QByteArray &objProfile, int nDeviceID)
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
        else if (bInDevice && objXml.isStartElement() && objXml.name() == QLatin1String("DATA"))
            lstPoints.append({objXml.attributes().value("BLOCK").toInt(), objXml.attributes().value("Addr").toInt()});
    }
    return lstPoints;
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
};

QTEST_GUILESS_MAIN(TstDataPointProgram)
#include "tst_datapointprogram.moc"
