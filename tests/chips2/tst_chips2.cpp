// The gauge, curve, alarm and graphic chips: how their parameters reach the
// widgets, how values are plotted and sampled, and their look at defaults.

#include "app/clock.h"
#include "app/syspara.h"
#include "board/chipalarmlist.h"
#include "board/chipbarcurve.h"
#include "board/chipbattery.h"
#include "board/chipcustomring.h"
#include "board/chipdcurve.h"
#include "board/chipflowpath.h"
#include "board/chipgauge.h"
#include "board/chiphcurve.h"
#include "board/chipline.h"
#include "board/chippic.h"
#include "board/chipprogressprt1.h"
#include "board/chipprogressprt2.h"
#include "board/chiprcurve.h"
#include "board/chipregistry.h"
#include "model/pagestore.h"
#include "services/alarmrecords.h"
#include "services/hisdatanames.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

CHIP_DATA_BIND_S Bind(quint32 nDeviceID, quint32 nDataID)
{
    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = nDeviceID;
    stBind.DataID = nDataID;
    return stBind;
}

// Applies every default parameter of the type, as the board does with a new chip.
void ApplyDefaults(CChipData *pChip, int nType)
{
    CHIP_EXTRO_PARA_LIST lstParas;
    GetChipDefaultParas(nType, lstParas);
    // The chip takes its parameters as one text, so the default list is formatted first, which
    // sends it down the same path as a stored record.
    pChip->SetExtroParas(FormatExtroParas(lstParas));
}

// Filled by RecordDebug while that handler is installed. The test clears it beforehand and reads
// it afterwards.
QStringList s_lstDebugLines;
// A clock source is a plain function without state, so TodayScope leaves the date here for TestNow
// to read.
QDate s_objToday;

QDateTime TestNow()
{
    // At 23:00 the rows MakeDayFile writes for the day already lie in the past: even row 25000 is
    // stamped 06:56:40.
    return QDateTime(s_objToday, QTime(23, 0));
}

// Moves the clock to the evening of that day for the life of a scope.
class TodayScope
{
public:
    explicit TodayScope(const QDate &objDate)
    {
        // The date is set before the source is installed, so TestNow has a valid day from its
        // first call.
        s_objToday = objDate;
        SetClockSource(&TestNow);
    }
    // Runs on an early return from a failed check too. It clears the source and does not bring
    // back an earlier one, so two of these scopes must not be nested.
    ~TodayScope() { SetClockSource(nullptr); }
    // A copy would clear the clock source at its own end, while the first scope is still in use.
    TodayScope(const TodayScope &) = delete;
    TodayScope &operator=(const TodayScope &) = delete;
};

// Qt message handler that keeps the text of a message of whatever severity and prints nothing.
// While it is installed, messages do not reach the test log.
void RecordDebug(QtMsgType enType, const QMessageLogContext &stContext, const QString &strMsg)
{
    Q_UNUSED(enType)
    Q_UNUSED(stContext)
    s_lstDebugLines.append(strMsg);
}

} // namespace

// Qt Test runs initTestCase first and then the private slots in the order they are declared. A
// slot ending in _data fills the table for the test of the same name, which then runs once per row
// with a fresh chip. Some state outlives a test, namely the clock source, the message handler and
// the files in m_objDir, so the tests restore the first two themselves and the database tests
// remove old files before building new ones.
class TestChips2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void progressShadowReadsIntegers();
    void valueGaugeLimit_data();
    void valueGaugeLimit();
    void gaugeTitleFromBinding();
    void batteryKeepsRangeOrder();
    void ringChangesOnlyMatchingEntry();
    void ringWithoutParametersReadsOnTheBoard();
    void ringSliceUnderThePointerStaysOut();

    void realTimeWindow_data();
    void realTimeWindow();
    void realTimeFixedRange();
    void realTimeAutoRange_data();
    void realTimeAutoRange();
    void realTimeLinesAtTheEdgesShow();
    void realTimeIgnoresFourthBinding();
    void curvesKeepTheirPointsWhileTheirBindingsStay_data();
    void curvesKeepTheirPointsWhileTheirBindingsStay();
    void scatterNeedsTwoBindings();
    void scatterClearsAfterPeriod();
    void barChartIncrements();
    void barWidthFollowsRefresh_data();
    void barWidthFollowsRefresh();
    void historySampling_data();
    void historySampling();
    void historyBadInput();

    void pointText_data();
    void pointText();
    void pointCountWritesRecord();
    void flowTrigger_data();
    void flowTrigger();
    void flowLock();
    void registryBuildsChips();
    void dividerDirection_data();
    void dividerDirection();
    void imageSizeCheck();
    void alarmListRows();

    void screenshots();

private:
    // Declared outside the slots section so that Qt Test does not run it as a test.
    void MakeDayFile(const QDate &objDay, int nRows, const QString &strExtraSql = QString());

    // Holds the images and databases the tests write. The directory is deleted together with the
    // test object.
    QTemporaryDir m_objDir;
};

void TestChips2::initTestCase()
{
    InitGuiTestLook();
    QVERIFY(m_objDir.isValid());
    g_stSysPara.DataPath.Set(m_objDir.path());
    // sqlite3 creates a database file but no missing directory above it, so db_file is made before
    // the tests build their databases.
    QDir().mkpath(m_objDir.path() + "/db_file");
}

void TestChips2::progressShadowReadsIntegers()
{
    CChipProgressPrt2 objChip;
    objChip.setExtroParaValue("min", "-10");
    objChip.setExtroParaValue("max", "99.9");
    QCOMPARE(objChip.maxValue(), 0.0);
    objChip.setExtroParaValue("max", "100");
    // This switch is matched by case: "ON" leaves percent off and "on" turns it on. Other chips
    // here, such as the value gauge's limit, use "ON".
    objChip.setExtroParaValue("shabl", "ON");
    QVERIFY(!objChip.percent());
    objChip.setExtroParaValue("shabl", "on");
    QVERIFY(objChip.percent());
    objChip.SetBindDatas({Bind(1, 2)});
    objChip.UpdateValue(1, 2, "42.5");
    QCOMPARE(objChip.value(), 42.5);
}

// On a range of 0 to 100 the limit decides whether a value outside it is kept or cut to the nearer
// end: 150 stays 150 with OFF and becomes 100 with ON, and -5 becomes 0.
void TestChips2::valueGaugeLimit_data()
{
    QTest::addColumn<QString>("strLimit");
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<double>("fExpected");
    QTest::newRow("off keeps above") << "OFF" << "150" << 150.0;
    QTest::newRow("on clamps above") << "ON" << "150" << 100.0;
    QTest::newRow("on clamps below") << "ON" << "-5" << 0.0;
    QTest::newRow("non-numeric is 0") << "OFF" << "abc" << 0.0;
}

void TestChips2::valueGaugeLimit()
{
    QFETCH(QString, strLimit);
    QFETCH(QString, strValue);
    QFETCH(double, fExpected);
    CChipProgressPrt1 objChip;
    objChip.setExtroParaValue("min", "0");
    objChip.setExtroParaValue("max", "100");
    objChip.setExtroParaValue("limit", strLimit);
    objChip.SetBindDatas({Bind(3, 4)});
    // Data 5 is not bound to this chip. The bound point 4 is updated after it, so the value
    // compared at the end has to come from strValue.
    objChip.UpdateValue(3, 5, "77");
    objChip.UpdateValue(3, 4, strValue);
    QCOMPARE(objChip.getValue(), fExpected);
}

void TestChips2::gaugeTitleFromBinding()
{
    CChipGauge objChip;
    objChip.setText("kept");
    objChip.SetBindDatas({});
    QCOMPARE(objChip.text(), QString("kept"));
    // An empty binding list leaves the title alone, while a binding replaces it. This test
    // configures no device 9, so it checks that the title changed and not what it became.
    objChip.SetBindDatas({Bind(9, 9)});
    QVERIFY(objChip.text() != QString("kept"));
    objChip.UpdateValue(9, 9, "12.5");
    QCOMPARE(objChip.value(), 12.5);
}

// Keys are applied one at a time, so each new end is checked against the other end as it stands.
// With the range at 60 to 100, a maximum of 50 would fall below the minimum and is refused, which
// leaves 100 in place.
void TestChips2::batteryKeepsRangeOrder()
{
    CChipBattery objChip;
    objChip.setExtroParaValue("max", "100");
    objChip.setExtroParaValue("min", "60");
    objChip.setExtroParaValue("max", "50");
    QCOMPARE(objChip.getMaxValue(), 100.0);
    QCOMPARE(objChip.getMinValue(), 60.0);
}

void TestChips2::ringChangesOnlyMatchingEntry()
{
    CChipCustomRing objChip;
    // The second and fourth entries name the same point. An update stops at the first match, so
    // entry 1 takes the 7 and entry 3 stays at 0.
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2), Bind(1, 3), Bind(1, 2)});
    objChip.UpdateValue(1, 2, "7");
    const QList<RingData> &lstPie = objChip.getOutPieData();
    QCOMPARE(lstPie.size(), 4);
    QCOMPARE(lstPie.at(0).value, 0.0);
    QCOMPARE(lstPie.at(1).value, 7.0);
    QCOMPARE(lstPie.at(2).value, 0.0);
    QCOMPARE(lstPie.at(3).value, 0.0);
    // A key the ring does not have changes nothing and stays quiet; a gauge names it.
    s_lstDebugLines.clear();
    // The previous handler is put back before the next check, because a failing QCOMPARE returns
    // from the function and would leave the recorder installed for the tests that follow.
    const QtMessageHandler fnPrevious = qInstallMessageHandler(RecordDebug);
    objChip.setExtroParaValue("backcolor", "#FFFF0000");
    // Counted before the gauge adds its own line, so the total of 1 further down belongs to the
    // gauge alone.
    const int nRingLines = s_lstDebugLines.size();
    CChipGauge objGauge;
    objGauge.setExtroParaValue("backcolor", "#FFFF0000");
    qInstallMessageHandler(fnPrevious);
    QCOMPARE(nRingLines, 0);
    QCOMPARE(objChip.GetEntries().size(), 4);
    QCOMPARE(s_lstDebugLines.size(), 1);
    QVERIFY(s_lstDebugLines.first().contains("Invalid Extro Para:"));
    QVERIFY(s_lstDebugLines.first().contains("CChipGauge::setExtroParaValue"));
}

// A ring saved with empty extra parameters (an older profile, one written
// by another tool) draws as a new ring chip does: dark text and legend on the
// white board, not the widget's own white.
void TestChips2::ringWithoutParametersReadsOnTheBoard()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        QScopedPointer<QWidget> pWidget(CreateChipByType(27, nullptr));
        auto *pChip = dynamic_cast<CChipCustomRing *>(pWidget.data());
        QVERIFY(pChip != nullptr);
        // The empty text is the case under test. The colours are then compared with those of a
        // ring that was given the defaults of type 27.
        pChip->SetExtroParas(QString());
        pChip->SetBindDatas({Bind(1, 1), Bind(1, 2)});
        pChip->UpdateValue(1, 1, "3");
        pChip->UpdateValue(1, 2, "1");
        CChipCustomRing objNew;
        ApplyDefaults(&objNew, 27);
        // Both pointers are cast to the const base so that the braced list has a single element
        // type and one loop body can check both rings.
        for (const CustomRing *pRing : {static_cast<const CustomRing *>(pChip), static_cast<const CustomRing *>(&objNew)}) {
            QCOMPARE(pRing->getTextColor(), QColor("#FF000000"));
            QCOMPARE(pRing->getFlagColor(), QColor("#FF000000"));
            QCOMPARE(pRing->getMidCircleColor(), QColor("#FFFFFFFF"));
        }
        QWidget objBoard;
        // The board is filled with an opaque white window colour, so text drawn in white would
        // vanish in the screenshot.
        objBoard.setAutoFillBackground(true);
        QPalette objPalette = objBoard.palette();
        objPalette.setColor(QPalette::Window, Qt::white);
        objBoard.setPalette(objPalette);
        objBoard.resize(320, 220);
        pChip->setParent(&objBoard);
        pChip->setGeometry(10, 10, 300, 200);
        QVERIFY(!SaveScreenshot(&objBoard, "chips2", "ring-without-parameters").isEmpty());
        // The ring is taken off the board again because objBoard is destroyed before pWidget and
        // deletes its children. Left there, the ring would be deleted a second time by pWidget.
        pChip->setParent(nullptr);
    }
}

// The board hands the ring new values ten times a second: the slice under
// the pointer stays out (and its legend line bold) through them.
void TestChips2::ringSliceUnderThePointerStaysOut()
{
    CChipCustomRing objChip;
    // The pointer positions below are worked out for this size, so changing it means changing them
    // as well.
    objChip.resize(400, 300);
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2)});
    // Two equal values split the ring into halves of 180 degrees. The pointer at (100, 80) is 70
    // pixels straight above the centre, in the middle of the first half.
    objChip.UpdateValue(1, 1, "1");
    objChip.UpdateValue(1, 2, "1");
    objChip.grab(); // the slices' areas are laid out as they are painted
    const auto fnOffsets = [&objChip] {
        QList<int> lstOffsets;
        for (const RingData &stSlice : objChip.getOutPieData())
            lstOffsets << stSlice.offset;
        return lstOffsets;
    };
    // The chart's half is centred at (100, 150); the first slice is the upper half.
    QMouseEvent objOver(QEvent::MouseMove, QPointF(100, 80), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&objChip, &objOver);
    QCOMPARE(fnOffsets(), (QList<int>{objChip.getHoverOffset(), 0}));
    objChip.UpdateValue(1, 1, "1");
    // With 1 and 1.5 the first slice shrinks from 180 to 144 degrees (1 of 2.5). The point
    // straight above the centre, 90 degrees in, still lies on it, so the offset has to survive the
    // new values without another mouse move.
    objChip.UpdateValue(1, 2, "1.5");
    QCOMPARE(fnOffsets(), (QList<int>{objChip.getHoverOffset(), 0}));
    // This point is 250 pixels right of the chart's centre and 130 below it, off both slices, so
    // the slice that was out goes back.
    QMouseEvent objAway(QEvent::MouseMove, QPointF(350, 280), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&objChip, &objAway);
    QCOMPARE(fnOffsets(), (QList<int>{0, 0}));
    // Another number of slices starts with none out.
    QApplication::sendEvent(&objChip, &objOver);
    // No mouse event follows the rebinding, so the zeros come from the new slice list itself,
    // although the pointer was last reported over the chart.
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2), Bind(1, 3)});
    QCOMPARE(fnOffsets(), (QList<int>{0, 0, 0}));
}

// The period is in minutes and is held between 1 and 1440. Zero or unreadable text becomes 1, and
// 5000 is cut to one day.
void TestChips2::realTimeWindow_data()
{
    QTest::addColumn<QString>("strPeriod");
    QTest::addColumn<double>("fMinutes");
    QTest::newRow("zero") << "0" << 1.0;
    QTest::newRow("text") << "abc" << 1.0;
    QTest::newRow("normal") << "30" << 30.0;
    QTest::newRow("day") << "1440" << 1440.0;
    QTest::newRow("above day") << "5000" << 1440.0;
}

void TestChips2::realTimeWindow()
{
    QFETCH(QString, strPeriod);
    QFETCH(double, fMinutes);
    CChipRCurve objChip;
    objChip.setExtroParaValue("period", strPeriod);
    QCOMPARE(objChip.GetWindowMSecs(), fMinutes * 60000.0);
    // The time axis counts in milliseconds like the window, so a period of 30 gives a visible
    // range of 1800000.
    QCOMPARE(objChip.xAxis->range().size(), fMinutes * 60000.0);
}

// A maximum that is not above the minimum cannot span an axis. The minimum wins and the top is
// placed 100 above it: 10 and 20 give an axis from 20 to 120.
void TestChips2::realTimeFixedRange()
{
    CChipRCurve objChip;
    objChip.setExtroParaValue("autoy", "OFF");
    objChip.setExtroParaValue("max", "10");
    objChip.setExtroParaValue("min", "20");
    QCOMPARE(objChip.yAxis->range().lower, 20.0);
    QCOMPARE(objChip.yAxis->range().upper, 120.0);
}

namespace {
// The curve tests move this time forward between updates, which the fixed evening hour of TestNow
// does not allow.
QDateTime s_objCurveNow;
QDateTime CurveNow()
{
    return s_objCurveNow;
}
} // namespace

void TestChips2::realTimeAutoRange_data()
{
    // Items "second:point:value" on a one-minute window.
    QTest::addColumn<QStringList>("lstValues");
    // The bounds follow from the span of the plotted values. For the first row, 5, 20 and -3 span
    // 23, a twentieth of that is 1.15, and the axis runs from -4.15 to 21.15.
    QTest::addColumn<double>("fLower");
    QTest::addColumn<double>("fUpper");
    // A twentieth of the span is left free below and above the values.
    QTest::newRow("spread over two graphs") << QStringList{"0:1:5", "0:2:20", "0:1:-3"} << -4.15 << 21.15;
    // A single value has no span, so the axis keeps its present width of 10 and centres it on the
    // value: 7 gives 2 to 12.
    QTest::newRow("one value keeps the span") << QStringList{"0:1:7"} << 2.0 << 12.0;
    // Had "--" or the empty text been plotted as 0, the values 0 and 4 would give -0.2 to 4.2.
    // They are skipped, so 4 stands alone and the width of 10 is kept.
    QTest::newRow("no value yet is not plotted") << QStringList{"0:1:--", "0:1:", "0:2:4"} << -1.0 << 9.0;
    QTest::newRow("lines at the lowest and highest value")
        << QStringList{"0:1:104", "0:2:105", "0:1:555"} << 81.45 << 577.55;
    // Only the points on screen count: what left the window is forgotten,
    // also by a graph whose point went quiet.
    QTest::newRow("points that left the window")
        << QStringList{"0:1:1000", "0:2:-1000", "61:1:10", "62:1:20"} << 9.5 << 20.5;
    // Point 1 is not updated after second 0, so its graph receives nothing that would push the
    // 1000 out. The range of 9.5 to 20.5 shows that old points are dropped from both graphs when
    // either one moves on.
    QTest::newRow("a quiet graph's old points")
        << QStringList{"0:1:1000", "61:2:10", "62:2:20"} << 9.5 << 20.5;
    // At second 70 the window starts at second 10, so the 1 and the 9 are gone. The rest, 5, 3 and
    // 4, span 2, and a margin of 0.1 gives 2.9 to 5.1.
    QTest::newRow("the next extremes take over")
        << QStringList{"0:1:1", "0:1:9", "30:1:5", "40:1:3", "70:1:4"} << 2.9 << 5.1;
}

void TestChips2::realTimeAutoRange()
{
    QFETCH(QStringList, lstValues);
    QFETCH(double, fLower);
    QFETCH(double, fUpper);
    const QDateTime objStart(QDate(2024, 5, 1), QTime(10, 0));
    s_objCurveNow = objStart;
    SetClockSource(&CurveNow);
    // The guard clears the clock source when a check fails and returns early as well, so that
    // later tests do not run on the frozen time.
    const auto objRestore = qScopeGuard([] { SetClockSource(nullptr); });
    CChipRCurve objChip;
    objChip.setExtroParaValue("period", "1");
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2)});
    // The rows with a single plotted value depend on this starting width of 10.
    objChip.yAxis->setRange(0, 10);
    for (const QString &strItem : lstValues) {
        // Seconds are counted from the start and not from the previous item, so the items of a row
        // must be listed in rising order of time.
        s_objCurveNow = objStart.addSecs(strItem.section(':', 0, 0).toInt());
        // The last section may be empty, as in "0:1:", and is then passed on as an empty value.
        objChip.UpdateValue(1, strItem.section(':', 1, 1).toUInt(), strItem.section(':', 2));
    }
    QCOMPARE(objChip.yAxis->range().lower, fLower);
    QCOMPARE(objChip.yAxis->range().upper, fUpper);
}

// Three steady values, two close together at the bottom and one far above:
// on an automatic axis all three lines lie inside the plot, clear of its edges.
void TestChips2::realTimeLinesAtTheEdgesShow()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        s_objCurveNow = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        SetClockSource(&CurveNow);
        const auto objRestore = qScopeGuard([] { SetClockSource(nullptr); });
        CChipRCurve objChip;
        objChip.resize(500, 260);
        objChip.setExtroParaValue("period", "1");
        objChip.setExtroParaValue("cvcolor1", "#FF0000");
        objChip.setExtroParaValue("cvcolor2", "#008000");
        objChip.setExtroParaValue("cvcolor3", "#0000FF");
        objChip.SetBindDatas({Bind(1, 1), Bind(1, 2), Bind(1, 3)});
        // One update per second for a minute fills the one-minute window with three level lines.
        for (int nSecond = 0; nSecond < 60; ++nSecond) {
            s_objCurveNow = s_objCurveNow.addSecs(1);
            objChip.UpdateValue(1, 1, "104");
            objChip.UpdateValue(1, 2, "105");
            objChip.UpdateValue(1, 3, "555");
        }
        // The axis rectangle and the pixel positions come from the plot's layout, which replot()
        // brings up to date, so neither is read before it.
        objChip.replot();
        const QRect objPlot = objChip.axisRect()->rect();
        for (double fValue : {104.0, 105.0, 555.0}) {
            const double fPixel = objChip.yAxis->coordToPixel(fValue);
            // Pixel rows grow downwards, so 555 is the line near the top and 104 the one near the
            // bottom. The margin of 22.55 on an axis 496.1 long is about 9 pixels on a plot 200
            // high, well over the 3 asked for.
            QVERIFY2(fPixel > objPlot.top() + 3 && fPixel < objPlot.bottom() - 3,
                     qPrintable(QString("%1 at %2 in %3..%4").arg(fValue).arg(fPixel).arg(objPlot.top()).arg(objPlot.bottom())));
        }
        QVERIFY(!SaveScreenshot(&objChip, "chips2", "realtime-curve-auto-range").isEmpty());
    }
}

void TestChips2::realTimeIgnoresFourthBinding()
{
    CChipRCurve objChip;
    // The curve draws three graphs at most. The fourth binding gets none, and its update must not
    // end up on one of the others.
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2), Bind(1, 3), Bind(1, 4)});
    QCOMPARE(objChip.graphCount(), 3);
    objChip.UpdateValue(1, 4, "5");
    objChip.UpdateValue(1, 2, "6");
    QCOMPARE(objChip.graph(0)->dataCount(), 0);
    QCOMPARE(objChip.graph(1)->dataCount(), 1);
    QCOMPARE(objChip.graph(2)->dataCount(), 0);
    QCOMPARE(objChip.plotLayout()->rowCount(), 2);
}

void TestChips2::curvesKeepTheirPointsWhileTheirBindingsStay_data()
{
    QTest::addColumn<int>("nType"); // 1 real-time curve, 30 scatter plot
    QTest::addColumn<QString>("strRebind"); // "1:1 1:2"; "+" after a point gives its binding a text
    QTest::addColumn<int>("nKept");
    for (int nType : {1, 30}) {
        const QByteArray strType = nType == 1 ? "curve" : "scatter";
        QTest::newRow(strType + ": the same points") << nType << "1:1 1:2" << 2;
        QTest::newRow(strType + ": the same points, a binding's text changed") << nType << "1:1+ 1:2" << 2;
        QTest::newRow(strType + ": another point") << nType << "1:1 1:3" << 0;
        // The order of the bindings counts as part of their identity. In the scatter plot it
        // decides which point is X and which is Y, so points gathered before a swap would be wrong
        // after it.
        QTest::newRow(strType + ": the points swapped") << nType << "1:2 1:1" << 0;
        QTest::newRow(strType + ": a point added") << nType << "1:1 1:2 1:3" << 0;
    }
}

void TestChips2::curvesKeepTheirPointsWhileTheirBindingsStay()
{
    QFETCH(int, nType);
    QFETCH(QString, strRebind);
    QFETCH(int, nKept);
    // The board applies a chip's record again after each edit of the board.
    std::unique_ptr<QWidget> pWidget(CreateChipByType(nType, nullptr));
    auto *pPlot = qobject_cast<QCustomPlot *>(pWidget.get());
    auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
    QVERIFY(pPlot != nullptr && pChip != nullptr);
    // With a period of 1 each tick below is due, so one pass of the loop is one refresh cycle. The
    // two passes leave two points on the first graph: the curve plots the first binding's values,
    // the scatter plot one X and Y pair per cycle.
    pChip->SetRefreshPeriod(1);
    pChip->SetBindDatas({Bind(1, 1), Bind(1, 2)});
    for (const char *pValue : {"3", "4"}) {
        pChip->IsRefreshDue(true);
        pChip->UpdateValue(1, 1, pValue);
        pChip->UpdateValue(1, 2, pValue);
    }
    QCOMPARE(pPlot->graph(0)->dataCount(), 2);
    QList<CHIP_DATA_BIND_S> lstRebind;
    for (const QString &strPoint : strRebind.split(' ')) {
        // For "1:1+" the part after the colon is "1+", and the mark has to go before the number is
        // read, since toUInt() returns 0 for text it cannot parse whole.
        CHIP_DATA_BIND_S stBind = Bind(strPoint.section(':', 0, 0).toUInt(), strPoint.section(':', 1).remove('+').toUInt());
        if (strPoint.endsWith('+'))
            stBind.ExtroPara = "color::#FF00FF;";
        lstRebind << stBind;
    }
    // The colour is set before the rebinding, in the order a record is applied, and has to show on
    // the graph whether that graph was kept or built anew.
    pChip->setExtroParaValue(nType == 1 ? "cvcolor1" : "cvcolor", "#FF00FF");
    pChip->SetBindDatas(lstRebind);
    QVERIFY(pPlot->graphCount() > 0);
    QCOMPARE(pPlot->graph(0)->dataCount(), nKept);
    QCOMPARE(pPlot->graph(0)->pen().color(), QColor("#FF00FF"));
}

void TestChips2::scatterNeedsTwoBindings()
{
    CChipDCurve objChip;
    objChip.SetRefreshPeriod(1);
    // One binding cannot give both an X and a Y, so no graph is made, and ticks and updates have
    // to pass without one.
    objChip.SetBindDatas({Bind(1, 1)});
    QCOMPARE(objChip.graphCount(), 0);
    QVERIFY(objChip.IsRefreshDue(true));
    objChip.UpdateValue(1, 1, "3");
    QCOMPARE(objChip.graphCount(), 0);

    // Both bindings on one point: only X is ever received.
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 1)});
    QCOMPARE(objChip.graphCount(), 1);
    for (int i = 0; i < 3; ++i) {
        objChip.IsRefreshDue(true);
        objChip.UpdateValue(1, 1, "3");
    }
    QCOMPARE(objChip.graph(0)->dataCount(), 0);
}

void TestChips2::scatterClearsAfterPeriod()
{
    CChipDCurve objChip;
    objChip.setExtroParaValue("period", "1");
    objChip.SetRefreshPeriod(1);
    objChip.SetBindDatas({Bind(1, 1), Bind(1, 2)});
    QVERIFY(objChip.IsRefreshDue(true));
    objChip.UpdateValue(1, 1, "3");
    // An X alone plots nothing. The point appears once the Y of the same cycle arrives.
    QCOMPARE(objChip.graph(0)->dataCount(), 0);
    objChip.UpdateValue(1, 2, "4");
    QCOMPARE(objChip.graph(0)->dataCount(), 1);
    // A tick is a tenth of a second, so the period of one minute is 600 ticks. The first was used
    // above and this loop takes 2 to 600, after which the point must still be there. Tick 601
    // begins the next period and clears it.
    for (int nTick = 2; nTick <= 600; ++nTick)
        objChip.IsRefreshDue(true);
    QCOMPARE(objChip.graph(0)->dataCount(), 1);
    objChip.IsRefreshDue(true);
    QCOMPARE(objChip.graph(0)->dataCount(), 0);
}

void TestChips2::barChartIncrements()
{
    CChipBarCurve objChip;
    objChip.SetRefreshPeriod(1);
    objChip.SetBindDatas({Bind(2, 5)});
    QVERIFY(objChip.GetBars() != nullptr);
    // A bar shows the change since the value before it: 10 is drawn as it is, 15 after 10 gives 5,
    // and 12 after 15 gives -3. The 1000 sent in between must not become the new base either, or
    // the second bar would be 15 - 1000 = -985.
    for (const char *pszValue : {"10", "15", "12"}) {
        QVERIFY(objChip.IsRefreshDue(true));
        objChip.UpdateValue(2, 5, pszValue);
        objChip.UpdateValue(2, 5, "1000");   // a second item in the cycle is ignored
    }
    QCPBarsDataContainer *pData = objChip.GetBars()->data().data();
    QCOMPARE(pData->size(), 3);
    QCOMPARE((pData->constBegin() + 0)->value, 10.0);
    QCOMPARE((pData->constBegin() + 1)->value, 5.0);
    QCOMPARE((pData->constBegin() + 2)->value, -3.0);
    // The same binding again keeps the bars.
    objChip.SetBindDatas({Bind(2, 5)});
    QCOMPARE(objChip.GetBars()->dataCount(), 3);
}

// The bars touch on the time axis: the width is the refresh period in milliseconds, at 100 per
// tick, so 15 ticks give 1500.
void TestChips2::barWidthFollowsRefresh_data()
{
    QTest::addColumn<int>("nPeriod");
    QTest::addColumn<double>("fWidth");
    QTest::newRow("half second") << 5 << 500.0;
    QTest::newRow("one second") << 10 << 1000.0;
    QTest::newRow("fifteen ticks") << 15 << 1500.0;
}

void TestChips2::barWidthFollowsRefresh()
{
    QFETCH(int, nPeriod);
    QFETCH(double, fWidth);
    CChipBarCurve objChip;
    objChip.SetRefreshPeriod(nPeriod);
    objChip.SetBindDatas({Bind(2, 5)});
    QCOMPARE(objChip.GetBars()->width(), fWidth);
}

// Builds one day's history file for device 7 and data 8. Row i holds the value i and is stamped i
// seconds after midnight, so row 1000 reads 00:16:40. Keep nRows below 86400, where the time would
// wrap to midnight. A failed check in here returns from this helper alone, and the calling test
// goes on.
void TestChips2::MakeDayFile(const QDate &objDay, int nRows, const QString &strExtraSql)
{
    const QString strSql = QString("CREATE TABLE %1(dtime TEXT, %2 REAL);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%3) "
                                   "INSERT INTO %1 SELECT '%4 ' || time(i, 'unixepoch'), i FROM n;%5")
                               .arg(GetHisDataTblName(7), GetHisDataColName(8))
                               .arg(nRows)
                               .arg(objDay.toString("yyyy-MM-dd"), strExtraSql);
    const QString strPath = GetHisDataDbPath(objDay);
    // CREATE TABLE fails if the table is already there, so a file left by an earlier run of the
    // same day is removed first.
    QFile::remove(strPath);
    QProcess objProc;
    // The arguments go to the sqlite3 program as a list without a shell, so the quotes in the SQL
    // need no escaping. The program has to be on the path.
    objProc.start("sqlite3", {strPath, strSql});
    QVERIFY(objProc.waitForFinished(30000));
    QCOMPARE(objProc.exitCode(), 0);
}

void TestChips2::historySampling_data()
{
    QTest::addColumn<QDate>("objToday");
    QTest::addColumn<int>("nDays");
    QTest::addColumn<int>("nRowsPerDay");
    QTest::addColumn<int>("nFirstDayPoints");
    QTest::addColumn<double>("fFirstValue");
    // Of 1000 rows a day, one in four is kept: the values 4, 8 and so on up to 1000 make 250
    // points, and 30 such days make 7500, within the limit of 10000.
    QTest::newRow("30 days x 1000") << QDate(2026, 3, 31) << 30 << 1000 << 250 << 4.0;
    // One row in three is kept here: 3, 6 and so on up to 24999 make 8333 points.
    QTest::newRow("1 day x 25000") << QDate(2025, 6, 1) << 1 << 25000 << 8333 << 3.0;
    QTest::newRow("few rows give all") << QDate(2025, 1, 10) << 3 << 50 << 50 << 1.0;
}

void TestChips2::historySampling()
{
    QFETCH(QDate, objToday);
    QFETCH(int, nDays);
    QFETCH(int, nRowsPerDay);
    QFETCH(int, nFirstDayPoints);
    QFETCH(double, fFirstValue);
    for (int k = 0; k < nDays; ++k)
        MakeDayFile(objToday.addDays(-k), nRowsPerDay);
    // The clock is moved before the chip exists, because the files to read are chosen by counting
    // back from today.
    TodayScope objTodayScope(objToday);
    CChipHCurve objChip;
    objChip.setExtroParaValue("period", QString::number(nDays));
    // Setting the bindings loads the history, so the period has to be in place before this call.
    objChip.SetBindDatas({Bind(7, 8)});
    QCPGraphDataContainer *pData = objChip.graph(0)->data().data();
    // Midnight after the oldest day, in milliseconds like the graph's keys. For 30 days up to 31
    // March the oldest is 2 March, and the points before 3 March 00:00 are counted.
    const double fDayEnd = QDateTime(objToday.addDays(-(nDays - 1)).addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    int nFirstDay = 0;
    for (auto it = pData->constBegin(); it != pData->constEnd(); ++it) {
        if (it->key < fDayEnd)
            ++nFirstDay;
    }
    QCOMPARE(nFirstDay, nFirstDayPoints);
    QCOMPARE(pData->constBegin()->value, fFirstValue);
    QVERIFY(pData->size() <= 10000);
}

void TestChips2::historyBadInput()
{
    const QDate objToday(2024, 2, 10);
    // Day 2 missing, day 1 with an empty time and NULL and text values, today not a database.
    MakeDayFile(objToday.addDays(-1), 3,
                QString("INSERT INTO %1 VALUES('', 5);INSERT INTO %1 VALUES('2024-02-09 10:00:00', NULL);"
                        "INSERT INTO %1 VALUES('2024-02-09 11:00:00', 'abc');")
                    .arg(GetHisDataTblName(7)));
    QFile objBroken(GetHisDataDbPath(objToday));
    QVERIFY(objBroken.open(QIODevice::WriteOnly));
    objBroken.write("not a database at all");
    objBroken.close();
    // Day 3 held in an exclusive transaction by a writer.
    MakeDayFile(objToday.addDays(-3), 10);
    // A named connection of its own keeps the writer apart from the default connection and from
    // whatever the chip opens.
    QSqlDatabase objWriter = QSqlDatabase::addDatabase("QSQLITE", "chips2_writer");
    objWriter.setDatabaseName(GetHisDataDbPath(objToday.addDays(-3)));
    QVERIFY(objWriter.open());
    QSqlQuery objLock(objWriter);
    // The exclusive transaction locks readers out of this file. The row inserted under it is
    // rolled back later, so it must not turn up in the second load.
    QVERIFY(objLock.exec("BEGIN EXCLUSIVE"));
    QVERIFY(objLock.exec(QString("INSERT INTO %1 VALUES('x', 1)").arg(GetHisDataTblName(7))));
    TodayScope objTodayScope(objToday);
    CChipHCurve objChip;
    // Four days reach from 7 to 10 February: the locked file, the missing one, the one with odd
    // rows and the one that is no database.
    objChip.setExtroParaValue("period", "4");
    QElapsedTimer objTimer;
    objTimer.start();
    objChip.SetBindDatas({Bind(7, 8)});
    // Qt's SQLite driver by default waits 5 seconds for a locked database. The load has to give up
    // on the locked day sooner than that.
    QVERIFY(objTimer.elapsed() < 5000);
    objLock.exec("ROLLBACK");
    // The finished query still belongs to the connection, so it is cleared before the connection
    // is closed.
    objLock.clear();
    objWriter.close();
    QCPGraphDataContainer *pData = objChip.graph(0)->data().data();
    // The five points come from 9 February: its three regular rows plus the NULL and the text,
    // both read as 0. The row with the empty time is dropped, and the other three days add
    // nothing.
    QCOMPARE(pData->size(), 5);
    int nZeros = 0;
    for (auto it = pData->constBegin(); it != pData->constEnd(); ++it)
        nZeros += it->value == 0.0 ? 1 : 0;
    QCOMPARE(nZeros, 2);

    // A period of billions of days reads the same files (the writer gone) without probing every day.
    objChip.setExtroParaValue("period", "4000000000");
    objTimer.restart();
    objChip.LoadHisData();
    QVERIFY(objTimer.elapsed() < 5000);
    // With the lock gone, the ten rows of 7 February join the five from before.
    QCOMPARE(objChip.graph(0)->dataCount(), 15);
}

// Points are separated by commas, and a piece counts when one blank splits it into exactly two
// parts. "1  2" and " 1 2" split into three and "7" into one, so they are skipped while their
// neighbours are kept. Fractions are cut and not rounded (-1.9 becomes -1), and the last comma may
// be left out.
void TestChips2::pointText_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QVector<QPointF>>("vecPoints");
    QTest::newRow("decimals cut") << "10.7 20.2,30 40," << QVector<QPointF>{{10, 20}, {30, 40}};
    QTest::newRow("negative cut toward zero") << "-1.9 2," << QVector<QPointF>{{-1, 2}};
    QTest::newRow("two blanks skipped") << "1  2,3 4" << QVector<QPointF>{{3, 4}};
    QTest::newRow("leading blank skipped") << " 1 2,5 6," << QVector<QPointF>{{5, 6}};
    QTest::newRow("one piece skipped") << "7,8 9,,," << QVector<QPointF>{{8, 9}};
    QTest::newRow("text is 0") << "a b," << QVector<QPointF>{{0, 0}};
    QTest::newRow("empty") << "" << QVector<QPointF>{};
}

void TestChips2::pointText()
{
    QFETCH(QString, strText);
    QFETCH(QVector<QPointF>, vecPoints);
    QCOMPARE(CChipFlowPath::ParsePointText(strText), vecPoints);
}

void TestChips2::pointCountWritesRecord()
{
    CHIP_PARA_S stChip;
    stChip.Type = 17;
    CHIP_EXTRO_PARA_LIST lstParas;
    GetChipDefaultParas(17, lstParas);
    stChip.ExtroPara = FormatExtroParas(lstParas);
    AddChipCfg(stChip);

    CChipFlowPath objChip;
    // The ID ties this widget to the record stored above, which is how a changed point list finds
    // its way back there.
    objChip.SetChipID(stChip.ID);
    objChip.InitExtroParas(FindChipTypeInfo(17)->pParaTable, FindChipTypeInfo(17)->nParaCount);
    objChip.setExtroParaValue("pinfo", "10.7 20.2,30 40,");
    objChip.setExtroParaValue("points", "3");
    // Asking for more points than the text holds appends new ones: the third lies 20 further along
    // in both directions than (30, 40). The whole text is written anew, so 10.7 and 20.2 come back
    // as 10 and 20.
    QCOMPARE(objChip.GetExtroParaValue("pinfo"), QString("10 20,30 40,50 60,"));
    CHIP_PARA_S stStored;
    QVERIFY(GetChipCfg(stChip.ID, stStored));
    QVERIFY(stStored.ExtroPara.contains("10 20,30 40,50 60,"));
    // Lowering the count drops points from the end, and the first one stays.
    objChip.setExtroParaValue("points", "1");
    QCOMPARE(objChip.GetExtroParaValue("pinfo"), QString("10 20,"));
}

// Mode 0 asks for equality with a small tolerance: 0.0000001 off still counts, 0.01 off does not.
// Mode 1 asks for strictly larger, and an unknown mode such as 7 is treated like it. Text that is
// no number is compared as 0.
void TestChips2::flowTrigger_data()
{
    QTest::addColumn<quint32>("nMode");
    QTest::addColumn<double>("fThreshold");
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<bool>("bFlows");
    QTest::newRow("equal within") << 0u << 1.0 << "1.0000001" << true;
    QTest::newRow("equal off") << 0u << 1.0 << "1.01" << false;
    QTest::newRow("equal exact") << 0u << 1.0 << "1" << true;
    QTest::newRow("larger same") << 1u << 1.0 << "1" << false;
    QTest::newRow("larger above") << 1u << 1.0 << "1.5" << true;
    QTest::newRow("other mode is larger") << 7u << 1.0 << "2" << true;
    QTest::newRow("text is 0") << 0u << 0.0 << "abc" << true;
}

void TestChips2::flowTrigger()
{
    QFETCH(quint32, nMode);
    QFETCH(double, fThreshold);
    QFETCH(QString, strValue);
    QFETCH(bool, bFlows);
    CChipFlowPath objChip;
    objChip.setExtroParaValue("actw", QString::number(nMode));
    objChip.setExtroParaValue("actl", QString::number(fThreshold));
    objChip.SetBindDatas({Bind(4, 4)});
    // The path does not flow while it is being edited, so edit mode is switched off before the
    // value arrives.
    objChip.SetEditMode(false);
    objChip.UpdateValue(4, 4, strValue);
    QCOMPARE(objChip.isActive(), bFlows);
}

void TestChips2::flowLock()
{
    CChipFlowPath objChip;
    QVERIFY(objChip.NeedMoveLabel());
    objChip.SetBindDatas({Bind(4, 4)});
    // The lock outranks edit mode: asking for editing on a locked path leaves it not editable.
    objChip.SetLock(true);
    objChip.SetEditMode(true);
    QVERIFY(!objChip.isEditable());
    QVERIFY(!objChip.isActive());
    objChip.SetEditMode(false);
    QVERIFY(!objChip.isActive());
    // Leaving edit mode does not start the flow by itself. It waits for a value that meets the
    // trigger, which 0 does with the parameters untouched.
    objChip.UpdateValue(4, 4, "0");
    QVERIFY(objChip.isActive());
    // Data 5 is not bound, so its 9 must not stop the flow that the 0 started.
    objChip.UpdateValue(4, 5, "9");
    QVERIFY(objChip.isActive());

    objChip.SetLock(false);
    objChip.SetEditMode(true);
    QVERIFY(objChip.isEditable());
    QVERIFY(!objChip.isActive());
}

void TestChips2::registryBuildsChips()
{
    const QList<QPair<int, const char *>> lstTypes = {
        {1, "CChipRCurve"},        {2, "CChipAlarmData"},   {3, "CChipLine"},      {4, "CChipPic"},
        {6, "CChipGauge"},         {7, "CChipGaugeSpeed"},  {8, "CChipProgressPrt1"}, {9, "CChipProgressPrt2"},
        {10, "CChipCompassPan"},   {12, "CChipBattery"},    {13, "CChipRulerTemp"}, {14, "CChipHCurve"},
        {17, "CChipFlowPath"},     {20, "CChipAlarmList"},  {27, "CChipCustomRing"}, {28, "CChipProcessBar"},
        {29, "CChipBarCurve"},     {30, "CChipDCurve"}};
    for (const auto &objType : lstTypes) {
        QScopedPointer<QWidget> pWidget(CreateChipByType(objType.first, nullptr));
        QVERIFY(pWidget);
        // The name comes from the object's own meta-object, so a chip class lacking Q_OBJECT would
        // report its base class here and fail.
        QCOMPARE(pWidget->metaObject()->className(), objType.second);
        // CChipData is a second base beside the widget, so it is reached from the QWidget pointer
        // with dynamic_cast.
        QCOMPARE(dynamic_cast<CChipData *>(pWidget.data())->GetChipType(), objType.first);
    }
}

// Direction 0 gives a horizontal line. The rows with 1 and 2 both expect a vertical one.
void TestChips2::dividerDirection_data()
{
    QTest::addColumn<QString>("strDirect");
    QTest::addColumn<int>("nShape");
    QTest::newRow("0") << "0" << int(QFrame::HLine);
    QTest::newRow("1") << "1" << int(QFrame::VLine);
    QTest::newRow("2") << "2" << int(QFrame::VLine);
}

void TestChips2::dividerDirection()
{
    QFETCH(QString, strDirect);
    QFETCH(int, nShape);
    CChipLine objChip;
    objChip.setExtroParaValue("direct", strDirect);
    QCOMPARE(int(objChip.frameShape()), nShape);
}

void TestChips2::imageSizeCheck()
{
    const QString strGood = m_objDir.filePath("good.png");
    QImage objImage(40, 30, QImage::Format_ARGB32);
    objImage.fill(Qt::red);
    QVERIFY(objImage.save(strGood));
    QCOMPARE(CChipPic::LoadImageChecked(strGood).size(), QSize(40, 30));

    const QString strBroken = m_objDir.filePath("broken.png");
    QFile objFile(strBroken);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write("\x89PNG garbage");
    objFile.close();
    QVERIFY(CChipPic::LoadImageChecked(strBroken).isNull());

    // A header claiming a huge picture is refused before any pixel is decoded.
    const QString strHuge = m_objDir.filePath("huge.png");
    // A real one-pixel PNG is the starting point, so that the signature and the header's layout
    // are right and the claimed size can be patched in.
    QVERIFY(QImage(1, 1, QImage::Format_RGB32).save(strHuge));
    QFile objHuge(strHuge);
    QVERIFY(objHuge.open(QIODevice::ReadWrite));
    QByteArray baData = objHuge.readAll();
    // A PNG stores its width in bytes 16 to 19 and its height in 20 to 23, high byte first. At 4
    // bytes a pixel, 65535 by 65535 would need about 17 GB.
    baData[16] = 0; baData[17] = 0; baData[18] = char(0xFF); baData[19] = char(0xFF);   // width 65535
    baData[20] = 0; baData[21] = 0; baData[22] = char(0xFF); baData[23] = char(0xFF);   // height 65535
    // Reading left the position at the end of the file. The patched data has the same length, so
    // writing from 0 replaces the content exactly.
    objHuge.seek(0);
    objHuge.write(baData);
    objHuge.close();
    QVERIFY(CChipPic::LoadImageChecked(strHuge).isNull());
    QVERIFY(CChipPic::LoadImageChecked(m_objDir.filePath("missing.png")).isNull());

    CChipPic objChip;
    objChip.resize(100, 100);
    objChip.setExtroParaValue("resize", "OFF");
    objChip.setExtroParaValue("path", strGood);
    QCOMPARE(objChip.pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
    objChip.setExtroParaValue("resize", "ON");
    // The picture is fitted into the 100 by 100 label with its proportions kept: 40 by 30 grows by
    // 2.5 to 100 by 75. Switching the parameter on redraws a picture that is already set.
    QCOMPARE(objChip.pixmap(Qt::ReturnByValue).size(), QSize(100, 75));
}

void TestChips2::alarmListRows()
{
    // Levels stored in either language keep their colour after a switch.
    const QString strSql =
        QString("CREATE TABLE alarm_data(id INTEGER, name TEXT, level TEXT, time_t TEXT, state_c TEXT);"
                "INSERT INTO alarm_data VALUES(7, 'Pump1', '%1', '2026-12-14 10:00:00', 'NO');"
                "INSERT INTO alarm_data VALUES(8, 'Fan', '%2', '2026-12-14 10:01:00', 'NO');"
                "INSERT INTO alarm_data VALUES(9, 'Valve', 'Odd', '2026-12-14 10:02:00', 'NO');"
                "INSERT INTO alarm_data VALUES(10, 'Done', '%3', '2026-12-14 10:03:00', 'YES');")
            .arg(AlarmLevelTexts(1).first(), AlarmLevelTexts(0).last(), AlarmLevelTexts(2).first());
    // As with the day files, an existing table would make CREATE TABLE fail.
    QFile::remove(AlarmDbFile());
    QProcess objProc;
    objProc.start("sqlite3", {AlarmDbFile(), strSql});
    QVERIFY(objProc.waitForFinished(30000));
    QCOMPARE(objProc.exitCode(), 0);

    CChipAlarmList objChip;
    objChip.setExtroParaValue("minorcolor", "#FF00FF00");
    // Four alarms are stored, but the last has 'YES' in state_c and is left out of the list.
    QCOMPARE(objChip.rowCount(), 3);
    QCOMPARE(objChip.item(0, 1)->text(), QString("Pump1(7)"));
    QCOMPARE(objChip.item(0, 0)->text(), QString("2026-12-14 10:00:00"));
    // Minor is level 1, whose text is stored here in the first of its languages. The next row
    // holds the last language's text for level 0, so the two rows together show that a level is
    // recognised in either language.
    QCOMPARE(objChip.item(0, 0)->background().color(), QColor("#FF00FF00"));
    QCOMPARE(objChip.item(0, 1)->background().color(), QColor("#FF00FF00"));
    QCOMPARE(objChip.item(1, 1)->background().color(), QColor("#FFFF4500"));
    // "Odd" matches no level text, so the row is listed without a colour of its own.
    QCOMPARE(objChip.item(2, 1)->background().style(), Qt::NoBrush);
    // The cells are for display: they can be neither selected nor edited.
    QVERIFY(!(objChip.item(0, 1)->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEditable)));
    objChip.setExtroParaValue("bodercolor", "#FFFF0000");
    QVERIFY(objChip.styleSheet().contains("border: 1px solid #FFFF0000; gridline-color: #FFFF0000;"));
}

void TestChips2::screenshots()
{
    // The same types as in registryBuildsChips, so a chip type added to one list belongs in the
    // other too.
    const int arrTypes[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 17, 20, 27, 28, 29, 30};
    for (const int nLanguage : {0, 1}) {
        LanguageScope objLang(nLanguage);
        for (int nType : arrTypes) {
            QWidget objBoard;
            objBoard.setStyleSheet("background: white;");
            objBoard.resize(620, 420);
            // The board owns the chip as its parent and deletes it at the end of each pass.
            QWidget *pWidget = CreateChipByType(nType, &objBoard);
            QVERIFY(pWidget != nullptr);
            auto *pChip = dynamic_cast<CChipData *>(pWidget);
            ApplyDefaults(pChip, nType);
            const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(nType);
            pWidget->setGeometry(10, 10, pInfo->nDefWidth, pInfo->nDefHeight);
            pChip->SetRefreshPeriod(1);
            QList<CHIP_DATA_BIND_S> lstBinds;
            // A chip gets up to three bindings, or as many as its type allows. For a type that
            // takes none the list stays empty and the update loop below does nothing.
            for (int i = 0; i < qMin(3, pInfo->nMaxBindCount); ++i)
                lstBinds.append(Bind(1, quint32(i + 1)));
            pChip->SetBindDatas(lstBinds);
            for (int nTick = 0; nTick < 5; ++nTick) {
                pChip->IsRefreshDue(true);
                // The values rise with the binding and with the tick, from 30 to 78, so lines and
                // slices stay apart in the picture: the second binding at the last tick gets 30 +
                // 10 + 28 = 68.
                for (int i = 0; i < lstBinds.size(); ++i)
                    pChip->UpdateValue(1, quint32(i + 1), QString::number(30 + 10 * i + 7 * nTick));
            }
            objBoard.show();
            // Waiting runs the event loop, so the window is shown and painted before it is
            // captured.
            QTest::qWait(50);
            SaveScreenshot(&objBoard, "chips2", QString("type%1").arg(nType, 2, 10, QLatin1Char('0')));
        }
    }
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the class is declared in this source file and not in a header.
QTEST_MAIN(TestChips2)
#include "tst_chips2.moc"
