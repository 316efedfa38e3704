/*
 * Exercises the live curve window, its panels and its settings dialogs through QtTest, mostly by
 * calling slots directly and reading back tables, plots and files. One manager instance serves the
 * tests. Its panels take their settings from the global g_stSysPara, so a test writes CurveWin or
 * SplitNum first and then calls the slot that reads them. Curves enter through AddLegend, points
 * through AddPoint, pushed samples, polling or a replayed file, and results are read from graph
 * data, legend cells or axis ranges. The window's timer is kept stopped and ticks are made by
 * calling slTimerProc, which keeps refresh counts exact.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/dlgcurvebaseparamgr.h"
#include "curves/dlgcurveyaxismgr.h"
#include "curves/dlgcursorinfo.h"
#include "curves/dlgrealcurvemgr.h"
#include "curves/dlgrealdatacurve.h"
#include "device/deviceagent.h"
#include "model/selectionstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/pythoncsv.h"
#include "widgets/kvtablewidget.h"
#include "widgets/switchbutton.h"
#include "widgets/tblitemdelegate.h"
#include "widgets/vrxuicurve.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QTest>
#include <QToolBar>

namespace {

// Ten points a second apart ending now, for a curve that shows something.
void FillWave(CCurveGraph *pGraph, double fScale)
{
    // The clock is read once so that the spacing stays exactly 1000 ms. The stamps run from 60 s
    // to 1 s before now, inside the default 300 s view. The value climbs from fScale to 12 *
    // fScale and starts again every 12 points: with 3.0 it goes 3, 6, ... 36, then 3.
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 60; ++i)
        pGraph->AddPoint(nNow - (60 - i) * 1000, fScale * (i % 12) + fScale);
}

} // namespace

// Tests share one window and one global settings record, so each must cope with what ResetPanels
// restores and put back anything else it changes, such as a shown window, a running timer or a
// stored curve setting.
class TstRealCurves : public QObject
{
    Q_OBJECT

private:
    // Points to the singleton, which GetInstance creates and DestroyInstance ends. The screenshots
    // test replaces the instance, so code here must go through this member and not keep a panel
    // pointer across that step.
    CDlgRealCurveMgr *m_pMgr = nullptr;

    // Brings the shared state back to one empty panel that is running and follows the newest data.
    // It covers all PANEL_NUM panels, including those the current layout hides, because a test may
    // have used a larger split.
    void ResetPanels()
    {
        for (int i = 0; i < CDlgRealCurveMgr::PANEL_NUM; ++i) {
            m_pMgr->Panel(i)->ClearLegends();
            // The defaults go in before the actions and slReturnLatest below, so what those
            // trigger works with fresh settings and not with the previous test's mode, interval or
            // window length.
            g_stSysPara.CurveWin[i] = CURVE_WIN_PARA_S();
            m_pMgr->Panel(i)->StartAction()->setChecked(true);
            m_pMgr->Panel(i)->KeepLatestAction()->setChecked(true);
            m_pMgr->Panel(i)->slReturnLatest();
        }
        // The layout slot takes the split from the global record, so the number has to be set
        // before the call; the other order would lay the panels out for the previous test's split.
        g_stSysPara.SplitNum = 1;
        m_pMgr->slChangedLayoutMode();
    }

private slots:
    void initTestCase()
    {
        // The look and the meta types are set up before the first GetInstance, so the window is
        // built with both already in place.
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        m_pMgr = CDlgRealCurveMgr::GetInstance();
        // The tests drive the ticks themselves.
        m_pMgr->Timer()->stop();
    }
    // QtTest runs this before each data row as well as before each plain test, so rows of one
    // table don't see each other's curves.
    void init() { ResetPanels(); }
    // Ends the instance while the application object still exists, since widgets must not outlive
    // it.
    void cleanupTestCase() { CDlgRealCurveMgr::DestroyInstance(); }

    // Device 0 with data 0 marks a curve that belongs to no data point and is told apart by its
    // name. The other rows are a real point without and with a name of its own.
    void addingTwiceGivesOneRow_data()
    {
        QTest::addColumn<uint>("device");
        QTest::addColumn<uint>("data");
        QTest::addColumn<QString>("name");
        QTest::newRow("free curve") << 0u << 0u << "A";
        QTest::newRow("data point") << 1u << 2u << QString();
        QTest::newRow("named data point") << 1u << 2u << "X";
    }
    void addingTwiceGivesOneRow()
    {
        QFETCH(uint, device);
        QFETCH(uint, data);
        QFETCH(QString, name);
        CCurveGraph *pFirst = m_pMgr->AddLegend(device, data, name, QString(), false);
        QVERIFY(pFirst != nullptr);
        // Device, data and name identify a curve; colour and axis don't. Asking again with another
        // colour and the right axis must hand back the same graph and leave one row, one legend
        // and one plot graph.
        QCOMPARE(m_pMgr->AddLegend(device, data, name, "#123456", true), pFirst);
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        QCOMPARE(pPanel->LegendTable()->rowCount(), 1);
        QCOMPARE(pPanel->Legends().size(), 1);
        QCOMPARE(pPanel->Plot()->graphCount(), 1);
        QVERIFY(m_pMgr->DelLegend(device, data, name));
        // The second delete finds nothing and has to report false, which also shows that the first
        // one removed the legend entry and not just its row.
        QVERIFY(!m_pMgr->DelLegend(device, data, name));
        QCOMPARE(pPanel->LegendTable()->rowCount(), 0);
        QCOMPARE(pPanel->Plot()->graphCount(), 0);
    }

    // Statistics are gathered as points are added, but the cells are checked after
    // RefreshLegendList, which copies them into the table.
    void statisticsReachTheLegend()
    {
        CCurveGraph *pGraph = m_pMgr->AddLegend(0, 0, "S", "#ff0000", false);
        // Four values at one time stamp all count: the maximum is 10, the minimum is -2 and the
        // average is (4 + 10 - 2 + 0) / 4 = 3. The closing 0 shows that a zero sample counts in
        // the average; leaving it out would give 4.
        for (double fValue : {4.0, 10.0, -2.0, 0.0})
            pGraph->AddPoint(1000, fValue);
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        pPanel->RefreshLegendList();
        QCOMPARE(pPanel->LegendTable()->item(0, CDlgCurveBase::COL_MAX)->text(), QString("10"));
        QCOMPARE(pPanel->LegendTable()->item(0, CDlgCurveBase::COL_MIN)->text(), QString("-2"));
        QCOMPARE(pPanel->LegendTable()->item(0, CDlgCurveBase::COL_AVR)->text(), QString("3"));
        // Clearing must reset the statistics along with the points, otherwise later averages would
        // still include values no longer plotted.
        pGraph->ClearPoints();
        QCOMPARE(pGraph->Stat().nCount, quint64(0));
        QVERIFY(pGraph->data()->isEmpty());
    }

    void removingARowlessCurveStillRemovesIt()
    {
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        m_pMgr->AddLegend(0, 0, "A", QString(), false);
        // Takes the row away without telling the panel, so table and legend list disagree.
        // Deleting has to go by the list and still remove the graph when it finds no matching row.
        pPanel->LegendTable()->setRowCount(0);
        QVERIFY(m_pMgr->DelLegend(0, 0, "A"));
        QCOMPARE(pPanel->Legends().size(), 0);
        QCOMPARE(pPanel->Plot()->graphCount(), 0);
    }

    void legendPressTogglesTheHighlight()
    {
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        CCurveGraph *pA = pPanel->AddLegend(0, 0, "A", QString(), false);
        CCurveGraph *pB = pPanel->AddLegend(0, 0, "B", QString(), false);
        // Reads the weight of the name cell's font: 75 is bold and 50 is normal on Qt 5's scale.
        // The highlight shows both there and as a triangle on the graph's points, so both are
        // checked.
        auto fnWeight = [pPanel](int nRow) {
            return pPanel->LegendTable()->item(nRow, CDlgCurveBase::COL_NAME)->font().weight();
        };
        pPanel->slTblCurveSel(1, CDlgCurveBase::COL_NAME);
        QCOMPARE(fnWeight(1), 75);
        QCOMPARE(pB->scatterStyle().shape(), QCPScatterStyle::ssTriangleInverted);
        QCOMPARE(pA->scatterStyle().shape(), QCPScatterStyle::ssNone);
        // A second press on the same row takes the highlight off again, so the slot works as a
        // toggle and not as a plain selection.
        pPanel->slTblCurveSel(1, CDlgCurveBase::COL_NAME);
        QCOMPARE(fnWeight(1), 50);
        QCOMPARE(pB->scatterStyle().shape(), QCPScatterStyle::ssNone);
        // Rows beyond the list and other columns change nothing.
        pPanel->slTblCurveSel(5, CDlgCurveBase::COL_NAME);
        pPanel->slTblCurveSel(0, CDlgCurveBase::COL_MAX);
        QCOMPARE(fnWeight(0), 50);
    }

    void timeEditorsKeepTheirOrder()
    {
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        // A stop ten seconds back keeps both times in the past, leaving room for a gap of one
        // second on either side of it.
        const QDateTime objStop = QDateTime::currentDateTime().addSecs(-10);
        pPanel->StopEdit()->setDateTime(objStop);
        // Setting the begin to the stop would leave an empty span, so the editors must end up one
        // second apart. The test checks the gap, not which of the two gave way, and that the
        // plot's lower bound follows the begin in milliseconds.
        pPanel->BeginEdit()->setDateTime(objStop);
        QCOMPARE(pPanel->BeginEdit()->dateTime().secsTo(pPanel->StopEdit()->dateTime()), qint64(1));
        QCOMPARE(qint64(pPanel->Plot()->xAxis->range().lower), pPanel->BeginEdit()->dateTime().toMSecsSinceEpoch());
        // A stop equal to the begin is accepted.
        pPanel->StopEdit()->setDateTime(pPanel->BeginEdit()->dateTime());
        QCOMPARE(pPanel->StopEdit()->dateTime(), pPanel->BeginEdit()->dateTime());
    }

    void toolbarEntryTwiceRestoresTheSetting()
    {
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        pPanel->ContextMenu();
        // The setting is a 0 or 1 switch: one call turns 0 into 1 and anything else into 0. The
        // comparison after the second call therefore holds just for a start value of 0 or 1.
        const quint32 nBefore = g_stSysPara.CurveWin[0].ToolBar;
        pPanel->slToolBarCtrl();
        QCOMPARE(g_stSysPara.CurveWin[0].ToolBar, nBefore == 0 ? 1u : 0u);
        pPanel->slToolBarCtrl();
        QCOMPARE(g_stSysPara.CurveWin[0].ToolBar, nBefore);
    }

    void clearingACurveKeepsItsRow()
    {
        ScriptedPrompts objPrompts;
        // The answer is lined up before the click because the confirmation opens inside the slot,
        // where the test has no chance to respond.
        objPrompts.answerYes();
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        CCurveGraph *pGraph = pPanel->AddLegend(0, 0, "A", QString(), false);
        pGraph->AddPoint(1000, 5);
        // Fills the maximum cell first, so that finding it empty after the reset proves the slot
        // cleared it and that it wasn't blank all along.
        pPanel->RefreshLegendList();
        pPanel->slTblCurveDCicked(0, CDlgCurveBase::COL_RESET);
        QVERIFY(pGraph->data()->isEmpty());
        QCOMPARE(pGraph->Stat().nCount, quint64(0));
        QCOMPARE(pPanel->LegendTable()->rowCount(), 1);
        QVERIFY(pPanel->LegendTable()->item(0, CDlgCurveBase::COL_MAX)->text().isEmpty());
        // Zero means that no prompt appeared beyond the one answered above.
        QCOMPARE(objPrompts.unexpected(), 0);
    }

    void cursorActionShowsTheReadout()
    {
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        // isVisible is false for a child of a hidden window, so the readout can be checked only
        // once the window is really on screen.
        m_pMgr->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pMgr));
        QAction *pCursor = nullptr;
        for (QAction *pAction : pPanel->ToolBar()->actions()) {
            // The action has no accessor here, so it is found by its translated text. A null icon
            // has cache key 0, so the condition also demands an icon, and being checkable is what
            // lets a second trigger hide the readout.
            if (pAction->icon().cacheKey() != 0 && pAction->isCheckable() && pAction->text() == GetMsgText(998))
                pCursor = pAction;
        }
        QVERIFY(pCursor != nullptr);
        pCursor->trigger();
        QVERIFY(pPanel->CursorInfo()->isVisible());
        QVERIFY(pPanel->CursorInfo()->Text().startsWith("AX: "));
        pCursor->trigger();
        QVERIFY(!pPanel->CursorInfo()->isVisible());
        m_pMgr->hide();
    }

    // A cell reads panel@row,column. With four panels the order runs down the columns: panels 0
    // and 1 fill the left one, 2 and 3 the right one, so panel 2 is at 0,1 and not at 1,0.
    void splitLayouts_data()
    {
        QTest::addColumn<uint>("split");
        QTest::addColumn<QString>("cells");
        QTest::newRow("one") << 1u << "0@0,0";
        QTest::newRow("three stacked") << 3u << "0@0,0 1@1,0 2@2,0";
        QTest::newRow("four: right column holds 2 and 3") << 4u << "0@0,0 1@1,0 2@0,1 3@1,1";
    }
    void splitLayouts()
    {
        QFETCH(uint, split);
        QFETCH(QString, cells);
        g_stSysPara.SplitNum = split;
        m_pMgr->slChangedLayoutMode();
        QStringList lstCells;
        for (int i = 0; i < CDlgRealCurveMgr::PANEL_NUM; ++i) {
            const int nIndex = m_pMgr->Grid()->indexOf(m_pMgr->Panel(i));
            // indexOf gives -1 for a panel outside the grid, and such a panel must be hidden or it
            // would float over the others. isHidden looks at the panel's own flag, so the check
            // works while the window itself isn't shown.
            QCOMPARE(m_pMgr->Panel(i)->isHidden(), nIndex < 0);
            if (nIndex < 0)
                continue;
            int nRow, nColumn, nRowSpan, nColumnSpan;
            m_pMgr->Grid()->getItemPosition(nIndex, &nRow, &nColumn, &nRowSpan, &nColumnSpan);
            lstCells << QString("%1@%2,%3").arg(i).arg(nRow).arg(nColumn);
        }
        QCOMPARE(lstCells.join(' '), cells);
    }

    // Mode 0 is the polling mode and leaves pushed samples alone, while 1 and 2 take them. The
    // last two rows keep mode 1 and change one other condition each: the sample's name, then the
    // start action.
    void pushedSamplesFollowTheMode_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("sampleName");
        QTest::addColumn<int>("points");
        QTest::newRow("mode 0 ignores pushes") << 0u << true << QString() << 0;
        QTest::newRow("mode 1 takes pushes") << 1u << true << QString() << 2;
        QTest::newRow("mode 2 takes pushes") << 2u << true << QString() << 2;
        QTest::newRow("a name that differs is dropped") << 1u << true << "Delay" << 0;
        QTest::newRow("stopped panel takes nothing") << 1u << false << QString() << 0;
    }
    void pushedSamplesFollowTheMode()
    {
        QFETCH(uint, mode);
        QFETCH(bool, running);
        QFETCH(QString, sampleName);
        QFETCH(int, points);
        // Mode and running state are set before the samples arrive, because the slot judges each
        // push by the state at that moment.
        g_stSysPara.CurveWin[0].UpdateMode = mode;
        m_pMgr->Panel(0)->StartAction()->setChecked(running);
        CCurveGraph *pGraph = m_pMgr->AddLegend(7, 3, QString(), QString(), false);
        KV_CRV_DATA_S stSample;
        stSample.strName = sampleName;
        // Has to equal the data ID of the curve added above, as the device number in the call has
        // to equal its device; the rows then differ just in mode, running state and name.
        stSample.nDataID = 3;
        stSample.nTime = 1000;
        stSample.fValue = 12.5;
        // The same sample is sent twice with one time stamp. Both must be kept, which is why the
        // accepting rows expect 2 points and not 1.
        m_pMgr->slRefreshMoniSigalData(7, {stSample, stSample});
        QCOMPARE(pGraph->data()->size(), points);
    }

    // The padded text " 12.5" must still read as 12.5, while "--" and an empty text must add no
    // point at all. A failed conversion taken as 0 would draw a false line.
    void pollingFollowsTheMode_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("points");
        QTest::newRow("mode 1 does not poll") << 1u << "12.5" << 0;
        QTest::newRow("mode 0 polls the value") << 0u << " 12.5" << 1;
        // The store's text until the first poll: nothing to plot yet, no line at 0.
        QTest::newRow("mode 0 before the first poll") << 0u << "--" << 0;
        QTest::newRow("mode 0 with no value") << 0u << "" << 0;
    }
    void pollingFollowsTheMode()
    {
        QFETCH(uint, mode);
        QFETCH(QString, value);
        QFETCH(int, points);
        // The device runtime's answer, given here as the runtime would.
        CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
        // Drops whatever is connected to the signal, so that the lambda below is the only one to
        // write the answer.
        disconnect(pAgent, &CDeviceAgent::siGetDeviceData, nullptr, nullptr);
        QObject objRuntime;
        // The answer comes back through the QString reference, so the slot must run inside the
        // emit; a queued call would come too late. With objRuntime as context, the connection ends
        // when this function returns.
        connect(pAgent, &CDeviceAgent::siGetDeviceData, &objRuntime,
                [value](quint32, quint32, QString &strValue) { strValue = value; }, Qt::DirectConnection);
        g_stSysPara.CurveWin[0].UpdateMode = mode;
        CCurveGraph *pPoint = m_pMgr->AddLegend(7, 3, QString(), QString(), false);
        CCurveGraph *pFree = m_pMgr->AddLegend(0, 0, "Loss", QString(), false);
        // The panel measures its polling interval with this stopwatch. Restarting it and waiting
        // 120 ms lets the direct tick below find that much time elapsed, whatever earlier tests
        // left on it.
        m_pMgr->Panel(0)->Stopwatch().restart();
        QTest::qWait(120);
        m_pMgr->slTimerProc();
        QCOMPARE(pPoint->data()->size(), points);
        if (points > 0)
            QCOMPARE(pPoint->data()->constBegin()->value, 12.5);
        // A free curve has no data point to ask for, so it stays empty even in the rows where the
        // device curve gets a value.
        QCOMPARE(pFree->data()->size(), 0);
    }

    // Hidden, with no panel polling a data point, the window's own tick
    // stops its timer; showing it or giving it a curve starts it again.
    // (Polling asks the device runtime: the program's own test covers it.)
    void tickSleepsUntilShownOrGivenCurves_data()
    {
        QTest::addColumn<QString>("strWake");
        QTest::newRow("window shown") << "show";
        QTest::newRow("curves loaded from the project") << "load";
        QTest::newRow("a curve added") << "add";
    }
    void tickSleepsUntilShownOrGivenCurves()
    {
        QFETCH(QString, strWake);
        m_pMgr->hide();
        m_pMgr->Timer()->start();
        // Waits in the event loop because the timer has to fire on its own for the tick to see
        // that nothing needs it.
        QTRY_VERIFY(!m_pMgr->Timer()->isActive());

        if (strWake == QLatin1String("show")) {
            m_pMgr->show();
        } else if (strWake == QLatin1String("load")) {
            CURVE_DATA_PARA_S stCurve;
            stCurve.DeviceID = 7;
            stCurve.DataID = 3;
            // LoadCurveCfg builds its curves from the stored settings, so the entry must exist
            // before the call. It is deleted straight after, so no later load brings the curve
            // back.
            AddCurveDataCfg(stCurve);
            m_pMgr->LoadCurveCfg();
            DeleteCurveDataCfg(0, 7, 3);
        } else {
            m_pMgr->AddLegend(7, 3, QString(), QString(), false);
        }
        // No wait stands between the wake-up call and this check: showing, loading or adding must
        // start the timer itself, since a stopped timer has no later tick to do it.
        QVERIFY(m_pMgr->Timer()->isActive());
        m_pMgr->hide();
        // The rest of the tests count their own ticks, so the timer must not be left running.
        m_pMgr->Timer()->stop();
    }

    void pruningSparesFreeCurves()
    {
        m_pMgr->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pMgr));
        // Mode 1 keeps the tick from polling, so the point counts below change by pruning alone.
        // An interval of 0 lets calls made right after one another all count as refreshes, and the
        // record time is one hour.
        g_stSysPara.CurveWin[0].UpdateMode = 1;
        g_stSysPara.CurveWin[0].UpdateTime = 0;
        g_stSysPara.CurveWin[0].MaxRecordTime = 1;
        CCurveGraph *pPoint = m_pMgr->AddLegend(7, 3, QString(), QString(), false);
        CCurveGraph *pFree = m_pMgr->AddLegend(0, 0, "Loss", QString(), false);
        // Two hours old, so the point lies beyond the one-hour limit from the start; it survives
        // the first ten ticks only because pruning isn't due yet.
        const qint64 nOld = QDateTime::currentMSecsSinceEpoch() - 2 * 3600000LL;
        for (CCurveGraph *pGraph : {pPoint, pFree})
            pGraph->AddPoint(nOld, 1.0);
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        // RefreshCount returns a reference, so the test can start the count at a known value.
        pPanel->RefreshCount() = 0;
        for (int i = 0; i < 10; ++i) {
            m_pMgr->slTimerProc();
            QCOMPARE(pPoint->data()->size(), 1);
        }
        QCOMPARE(pPanel->RefreshCount(), 10);
        // The count goes from 0 to 10 over ten visible ticks. The eleventh prunes and sets it back
        // to 0: the device curve loses its old point, while the free curve keeps its own whatever
        // its age.
        m_pMgr->slTimerProc();
        QCOMPARE(pPanel->RefreshCount(), 0);
        QCOMPARE(pPoint->data()->size(), 0);
        QCOMPARE(pFree->data()->size(), 1);
        // The newest window follows the clock while "keep latest" is on.
        const QCPRange objRange = pPanel->Plot()->xAxis->range();
        // The width is the default view time of 300 s in milliseconds. It is compared as a whole
        // number because axis bounds are doubles.
        QCOMPARE(qint64(objRange.upper - objRange.lower), qint64(300000));
        m_pMgr->hide();
        // Hidden refreshes do not count towards pruning.
        m_pMgr->slTimerProc();
        QCOMPARE(pPanel->RefreshCount(), 0);
    }

    // The window's automatic axes leave a twentieth of the values' span free
    // below and above them, as the dashboard's curve does: a line at the
    // lowest or highest value stays clear of the plot's edges.
    void automaticAxesLeaveAMargin_data()
    {
        QTest::addColumn<bool>("bRightAxis");
        QTest::newRow("Y1") << false;
        QTest::newRow("Y2") << true;
    }
    void automaticAxesLeaveAMargin()
    {
        QFETCH(bool, bRightAxis);
        m_pMgr->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pMgr));
        g_stSysPara.CurveWin[0].UpdateMode = 1;
        g_stSysPara.CurveWin[0].UpdateTime = 0;
        CCurveGraph *pGraph = m_pMgr->AddLegend(0, 0, "Level", QString(), bRightAxis);
        const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
        // The values span 10 to 20, so a twentieth is 0.5 and the axis must run from 9.5 to 20.5.
        // The extremes are neither first nor last, so taking the end points for the range would
        // fail.
        for (double fValue : {12.0, 10.0, 20.0, 15.0})
            pGraph->AddPoint(nNow - 1000, fValue);
        m_pMgr->slTimerProc();
        CVrxUICurve *pPlot = m_pMgr->Panel(0)->Plot();
        // The curve sits on one axis only, so the check has to read that one: yAxis2 for a curve
        // added with the right-axis flag, otherwise yAxis.
        const QCPRange objRange = (bRightAxis ? pPlot->yAxis2 : pPlot->yAxis)->range();
        QCOMPARE(objRange.lower, 9.5);
        QCOMPARE(objRange.upper, 20.5);
        m_pMgr->hide();
    }

    void exportWritesByteExactLines()
    {
        QTemporaryDir objDir;
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        // The 89 ms must come out as three digits, 089, in the exported time.
        const qint64 nBase = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        CCurveGraph *pA = pPanel->AddLegend(0, 0, "A", QString(), false);
        CCurveGraph *pB = pPanel->AddLegend(0, 0, "B", QString(), false);
        for (int i = 0; i < 3; ++i)
            pA->AddPoint(nBase + i * 1000, i);
        // B is two points longer than A, so the last two lines must leave A's time and value empty
        // and still keep B in its own columns.
        for (int i = 0; i < 5; ++i)
            pB->AddPoint(nBase + i * 1000, 0.5 + i);
        const QString strFile = objDir.filePath("out.csv");
        QFile objOld(strFile);
        QVERIFY(objOld.open(QIODevice::WriteOnly));
        // Exporting over an existing file must replace it; leftover text would break the line
        // count below.
        objOld.write("old content that must go\n");
        objOld.close();
        // Sets the locale for default-made QLocale objects only; QLocale::system, which supplies
        // the separator, is not changed by it.
        QLocale::setDefault(QLocale::c());
        // 526 is the message ID ExportCurves returns on success, and 527 the one it returns when
        // the file can't be written. ReplayCurves reports success as 0.
        QCOMPARE(pPanel->ExportCurves(strFile), 526);
        QFile objFile(strFile);
        QVERIFY(objFile.open(QIODevice::ReadOnly));
        const QChar chSep = QLocale::system().groupSeparator() == ',' ? ',' : QChar();
        const QByteArray objBytes = objFile.readAll();
        const QList<QByteArray> lstLines = objBytes.split('\n');
        QCOMPARE(lstLines.size(), 7);  // header, 5 lines, empty after the last line end
        QVERIFY(lstLines.last().isEmpty());
        // The exact bytes are compared only where the system's group separator is a comma.
        // Elsewhere the line count and the replay below still check the export.
        if (!chSep.isNull()) {
            QCOMPARE(lstLines.at(0), QByteArray("Time,A,Time,B,"));
            QCOMPARE(lstLines.at(1), QByteArray("2026-03-04 05:06:07:089,0,2026-03-04 05:06:07:089,0.5,"));
            QCOMPARE(lstLines.at(4), QByteArray(",,2026-03-04 05:06:10:089,3.5,"));
            QCOMPARE(lstLines.at(5), QByteArray(",,2026-03-04 05:06:11:089,4.5,"));
        }

        // Replaying it twice adds two curves once, with the points twice.
        QCOMPARE(pPanel->ReplayCurves(strFile), 0);
        QCOMPARE(pPanel->ReplayCurves(strFile), 0);
        QStringList lstNames;
        for (const CURVE_LEGEND_S *pLegend : pPanel->Legends())
            lstNames << pLegend->strName;
        // A replayed curve is called RP_, the header text and the index of its value column,
        // counted from 0: A is column 1 and B is column 3. The second replay finds these names and
        // adds to them, giving 2 * 3 = 6 and 2 * 5 = 10 points.
        QCOMPARE(lstNames, (QStringList{"A", "B", "RP_A_1", "RP_B_3"}));
        QCOMPARE(pPanel->Legends().at(2)->pGraph->data()->size(), 6);
        QCOMPARE(pPanel->Legends().at(3)->pGraph->data()->size(), 10);
        // Replay turns "keep latest" off, otherwise the next tick would move the view from the old
        // data to the present. The begin editor then becomes usable for moving around in it.
        QVERIFY(!pPanel->IsKeepLatest());
        QVERIFY(pPanel->BeginEdit()->isEnabled());
    }

    void exportedNamesReadBackAndReplayWhole()
    {
        // Names holding the separator, quotes, a line break and characters
        // GBK lacks: Python's csv module reads each as one field with the
        // separator the export chose, and the replay names its curves after them.
        QTemporaryDir objDir;
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        const qint64 nBase = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        // Holds both a comma and a semicolon, so the name needs quoting whichever of the two the
        // system uses as separator.
        const QString strA = QString::fromUtf8("\u6e29\u5ea6,A;B \"q\"");
        const QString strB = QString::fromUtf8("P\xf0\x9f\x98\x80 \xf0\xa0\xae\xb7\nline 2");
        CCurveGraph *pA = pPanel->AddLegend(0, 0, strA, QString(), false);
        CCurveGraph *pB = pPanel->AddLegend(0, 0, strB, QString(), false);
        pA->AddPoint(nBase, 1.5);
        pB->AddPoint(nBase, -2);
        pB->AddPoint(nBase + 1000, 3.25);
        const QString strFile = objDir.filePath("names.csv");
        QCOMPARE(pPanel->ExportCurves(strFile), 526);

        // Takes the separator from the function the product offers for it, so the reader works
        // under any system locale.
        const QString strSep(CurveCsvSeparator(QLocale::system()));
        bool bRead = false;
        const QList<QStringList> lstRows = ReadCsvWithPython(strFile, strSep, "gb18030", &bRead);
        // Checked first, so a Python run that failed isn't mistaken for a file with wrong content.
        QVERIFY(bRead);
        // Every line ends with the separator: Python reads an empty last field.
        QCOMPARE(lstRows, (QList<QStringList>{{"Time", pA->DisplayText(), "Time", pB->DisplayText(), ""},
                                              {"2026-03-04 05:06:07:089", "1.5", "2026-03-04 05:06:07:089", "-2", ""},
                                              {"", "", "2026-03-04 05:06:08:089", "3.25", ""}}));

        QCOMPARE(pPanel->ReplayCurves(strFile), 0);
        QCOMPARE(pPanel->Legends().size(), 4);
        // The header carries the display text and not the bare name, so the replayed name is built
        // from DisplayText. The column numbers 1 and 3 also show that the separator and line break
        // inside the names split no field.
        QCOMPARE(pPanel->Legends().at(2)->strName, "RP_" + pA->DisplayText() + "_1");
        QCOMPARE(pPanel->Legends().at(3)->strName, "RP_" + pB->DisplayText() + "_3");
        QCOMPARE(pPanel->Legends().at(2)->pGraph->data()->size(), 1);
        QCOMPARE(pPanel->Legends().at(3)->pGraph->data()->size(), 2);
        QCOMPARE(pPanel->Legends().at(3)->pGraph->data()->at(1)->value, 3.25);
    }

    void earlierGbkFilesStillReplay()
    {
        // A file as earlier versions wrote it: GBK, no quotes, a quote inside a name.
        QTemporaryDir objDir;
        const QString strFile = objDir.filePath("old.csv");
        QFile objFile(strFile);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        const QString strSep(CurveCsvSeparator(QLocale::system()));
        // The quotes stand inside an unquoted field, so the reader must keep them as plain
        // characters. The commas are swapped for the system's separator before encoding, since
        // replay expects that one.
        objFile.write(QTextCodec::codecForName("GBK")->fromUnicode(
            QString::fromUtf8("Time,\u6e29\u5ea6 \"q\" \u20ac,\n2026-03-04 05:06:07:089,12.5,\n").replace(",", strSep)));
        objFile.close();
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        QCOMPARE(pPanel->ReplayCurves(strFile), 0);
        QCOMPARE(pPanel->Legends().size(), 1);
        QCOMPARE(pPanel->Legends().at(0)->strName, QString::fromUtf8("RP_\u6e29\u5ea6 \"q\" \u20ac_1"));
        QCOMPARE(pPanel->Legends().at(0)->pGraph->data()->at(0)->value, 12.5);
    }

    // 406 stands for a file that can't be opened, 1011 for too few columns and 1012 for a header
    // without data lines. The junk row gives its length explicitly because its first byte is zero,
    // which would otherwise end the string at once.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("result");
        QTest::newRow("missing file") << QByteArray() << true << 406;
        QTest::newRow("one column") << QByteArray("Time\nx\n") << false << 1011;
        QTest::newRow("one line") << QByteArray("Time,A,\n") << false << 1012;
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02", 3) << false << 1011;
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        QFETCH(int, result);
        QTemporaryDir objDir;
        const QString strFile = objDir.filePath("in.csv");
        if (!missing) {
            // The inner block closes the file, and so flushes it, before ReplayCurves opens it by
            // name.
            QFile objFile(strFile);
            QVERIFY(objFile.open(QIODevice::WriteOnly));
            objFile.write(content.replace(',', QString(QLocale::system().groupSeparator()).toUtf8()));
        }
        CDlgRealDataCurve *pPanel = m_pMgr->Panel(0);
        QCOMPARE(pPanel->ReplayCurves(strFile), result);
        // A rejected file must leave the panel as it was: no half-made curves, and "keep latest"
        // still on.
        QCOMPARE(pPanel->Legends().size(), 0);
        QVERIFY(pPanel->IsKeepLatest());
    }

    void unwritableTargetFails()
    {
        QTemporaryDir objDir;
        m_pMgr->Panel(0)->AddLegend(0, 0, "A", QString(), false);
        // The parent folders don't exist, so opening the file fails. The export has to report that
        // and must not create the path.
        QCOMPARE(m_pMgr->Panel(0)->ExportCurves(objDir.filePath("no/such/folder/out.csv")), 527);
        QVERIFY(!QFile::exists(objDir.filePath("no/such/folder/out.csv")));
    }

    // The limits shown are at least 100 for the interval, at most 24 hours of records and 1 to
    // 86400 s for the window. The record time must also cover the window: 7200 s is 2 hours, so an
    // entry of 1 becomes 2.
    void advancedSettingsCorrectInPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<uint>("hours");
        QTest::addColumn<uint>("window");
        QTest::addColumn<QString>("shown");
        QTest::newRow("interval 50") << 1 << "50" << 24u << 300u << "100";
        QTest::newRow("interval text") << 1 << "fast" << 24u << 300u << "100";
        QTest::newRow("max 1h under a 7200 s window") << 2 << "1" << 24u << 7200u << "2";
        QTest::newRow("max 30h") << 2 << "30" << 24u << 300u << "24";
        QTest::newRow("window 100000 s") << 3 << "100000" << 24u << 300u << "86400";
        QTest::newRow("window 0") << 3 << "0" << 24u << 300u << "1";
    }
    void advancedSettingsCorrectInPlace()
    {
        QFETCH(int, row);
        QFETCH(QString, entered);
        QFETCH(uint, hours);
        QFETCH(uint, window);
        QFETCH(QString, shown);
        CURVE_WIN_PARA_S stPara;
        stPara.MaxRecordTime = hours;
        stPara.WinViewTime = window;
        // The dialog has no row for ToolBar, so the value must pass through unchanged; GetPara has
        // to start from the settings it was given.
        stPara.ToolBar = 0;
        CDlgCurveBaseParaMgr objDlg(stPara);
        // setText raises the table's change signal at once, so the corrected text can be read on
        // the next line without an event loop.
        objDlg.Table()->item(row, 1)->setText(entered);
        QCOMPARE(objDlg.Table()->item(row, 1)->text(), shown);
        const CURVE_WIN_PARA_S stOut = objDlg.GetPara();
        // The order must match the dialog's rows, because the row number also picks the field: row
        // 2, for example, is MaxRecordTime.
        const quint32 arrFields[] = {stOut.UpdateMode, stOut.UpdateTime, stOut.MaxRecordTime, stOut.WinViewTime};
        QCOMPARE(arrFields[row], shown.toUInt());
        QCOMPARE(stOut.ToolBar, 0u);
    }

    // The bound being edited gives way to the other one by 1. Lower 50 over an upper of 10 becomes
    // 9, and upper 5 under a lower of 10 becomes 11.
    void axisBoundsCorrectInPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("top");
        QTest::newRow("lower 50 over upper 10") << 1 << "50" << 9.0 << 10.0;
        QTest::newRow("upper 5 under lower 10") << 2 << "5" << 10.0 << 11.0;
        QTest::newRow("equal bounds accepted") << 2 << "10" << 10.0 << 10.0;
    }
    void axisBoundsCorrectInPlace()
    {
        QFETCH(int, row);
        QFETCH(QString, entered);
        QFETCH(double, lower);
        QFETCH(double, top);
        CURVE_AXIS_PARA_S stPara;
        // Automatic range has to be off, since the bounds can't be edited while it is on.
        stPara.AutoRange = 0;
        stPara.Lower = 10;
        stPara.Top = 10;
        // The row that edits the lower bound starts from 0 to 10, the others from 10 to 10, so the
        // entered value alone decides the result.
        if (row == 1)
            stPara.Lower = 0;
        CDlgCurveYAxisMgr objDlg("Y", stPara);
        objDlg.Table()->item(row, 1)->setText(entered);
        QCOMPARE(objDlg.GetPara().Lower, lower);
        QCOMPARE(objDlg.GetPara().Top, top);
    }

    void autoRangeLocksTheBounds()
    {
        CURVE_AXIS_PARA_S stPara;
        CDlgCurveYAxisMgr objDlg("Y", stPara);
        objDlg.show();
        QVERIFY(!(objDlg.Table()->item(1, 1)->flags() & Qt::ItemIsEditable));
        // The default settings have automatic range on. The click goes through the real switch, so
        // it covers the signal path that unlocks the cells as well as the value GetPara returns.
        QTest::mouseClick(objDlg.AutoSwitch(), Qt::LeftButton);
        QVERIFY(objDlg.Table()->item(1, 1)->flags() & Qt::ItemIsEditable);
        QCOMPARE(objDlg.GetPara().AutoRange, 0u);
    }

    void cursorReadout()
    {
        CDlgCursorInfo objInfo;
        const qint64 nBase = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        objInfo.slUpdatePointA(nBase, 1.0);
        // The distance is 172800000 + 10800000 + 5 = 183600005 ms, which must read as 2 days, 3
        // hours and 5 ms with the zero minutes and seconds still printed. The Y difference is B
        // minus A: 3.25 - 1.0 = 2.25.
        objInfo.slUpdatePointB(nBase + 2 * 86400000LL + 3 * 3600000LL + 5, 3.25);
        const QStringList lstLines = objInfo.Text().split('\n');
        QCOMPARE(lstLines.at(0), QString("AX: 2026-03-04 05:06:07:089"));
        QCOMPARE(lstLines.at(4), QString::fromUtf8("∆X: 2D 3H 0M 0S 5ms"));
        QCOMPARE(lstLines.at(5), QString::fromUtf8("∆Y: 2.25"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void screenshots()
    {
        QFETCH(int, language);
        LanguageScope objLanguage(language);
        // The window is built anew so that its texts are made in this row's language; the scope
        // object above must therefore exist first.
        CDlgRealCurveMgr::DestroyInstance();
        // Deletions requested with deleteLater wait for the event loop, and processEvents alone
        // doesn't run them. Sending them here finishes off the old window before the new one is
        // made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pMgr = CDlgRealCurveMgr::GetInstance();
        // The new instance has its own timer, so it needs stopping again, as in initTestCase.
        m_pMgr->Timer()->stop();
        g_stSysPara.SplitNum = 2;
        m_pMgr->slChangedLayoutMode();
        FillWave(m_pMgr->AddLegend(0, 0, "Pump", QString(), false), 3.0);
        FillWave(m_pMgr->AddLegend(0, 0, "Valve", QString(), true), 1.0);
        FillWave(m_pMgr->Panel(1)->AddLegend(0, 0, "Flow", QString(), false), 10.0);
        // A device point's legend as the window names it: channel, device, point.
        const QString strLong = language == 0 ? QString("[M]NET002-001:温度") : QString("[M]NET002-001:Temperature");
        FillWave(m_pMgr->Panel(1)->AddLegend(0, 0, strLong, QString(), false), 20.0);
        m_pMgr->resize(1200, 760);
        m_pMgr->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pMgr));
        for (int i = 0; i < CDlgRealCurveMgr::PANEL_NUM; ++i)
            g_stSysPara.CurveWin[i].UpdateTime = 0;
        m_pMgr->slTimerProc();
        QCoreApplication::processEvents();
        m_pMgr->Panel(0)->RefreshLegendList();
        m_pMgr->Panel(1)->RefreshLegendList();
        QVERIFY(!SaveScreenshot(m_pMgr, "curves", "realcurvemgr").isEmpty());
        // Every legend name shows whole beside its check box.
        for (int nPanel : {0, 1}) {
            CKvTableWidget *pLegends = m_pMgr->Panel(nPanel)->LegendTable();
            const auto *pDelegate = qobject_cast<const CTblItemDelegate *>(pLegends->itemDelegate());
            // The delegate is needed for its own measuring methods, so a plain item delegate on
            // the table fails here before the loop uses it.
            QVERIFY(pDelegate != nullptr);
            for (int nRow = 0; nRow < pLegends->rowCount(); ++nRow) {
                const QModelIndex objIndex = pLegends->model()->index(nRow, CDlgCurveBase::COL_NAME);
                QStyleOptionViewItem objOption;
                objOption.initFrom(pLegends->viewport());
                objOption.widget = pLegends;
                objOption.font = pLegends->font();
                // The measurement uses the cell's real rectangle, so it depends on the window
                // having been resized and shown first.
                objOption.rect = pLegends->visualRect(objIndex);
                QVERIFY2(pDelegate->TextFits(objOption, objIndex), qPrintable(objIndex.data().toString()));
                // Fitting alone isn't enough, as the delegate could shrink the font to make room.
                // The font must equal the table's own, and a failure prints the name and the width
                // it had.
                QVERIFY2(pDelegate->CellFont(objOption, objIndex) == pLegends->font(),
                         qPrintable(QString("%1 in %2 px").arg(objIndex.data().toString()).arg(objOption.rect.width())));
            }
        }
        m_pMgr->hide();

        CDlgCurveBaseParaMgr objPara(g_stSysPara.CurveWin[0]);
        QVERIFY(!SaveScreenshot(&objPara, "curves", "advancedparameters").isEmpty());
        CDlgCurveYAxisMgr objAxis("Y1", g_stSysPara.CurveWin[0].Y1);
        QVERIFY(!SaveScreenshot(&objAxis, "curves", "axisparameters").isEmpty());
        CDlgCursorInfo objInfo;
        // Shown by itself the readout has no panel behind it, so it must paint its own background
        // for the palette's colour to appear.
        objInfo.setAutoFillBackground(true);
        QPalette objPalette = objInfo.palette();
        objPalette.setColor(QPalette::Window, QColor(0, 191, 255, 200));
        objInfo.setPalette(objPalette);
        objInfo.slUpdatePointA(QDateTime::currentMSecsSinceEpoch(), 12.5);
        // 61005 ms is 1 minute, 1 second and 5 ms, so the picture shows several units. The clock
        // is read twice, so the shown gap may be slightly larger; nothing compares it.
        objInfo.slUpdatePointB(QDateTime::currentMSecsSinceEpoch() + 61005, 14.75);
        QVERIFY(!SaveScreenshot(&objInfo, "curves", "cursorreadout").isEmpty());
    }
};

// Makes a main with a QApplication, which the widgets need. The class is declared in a source file
// with Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(TstRealCurves)
#include "tst_realcurves.moc"
