// The channel and polyline dialogs' rules, the Meter's value axis at its
// default size, and screenshots of the nodes with embedded widgets and of
// the settings dialogs in both languages.

#include "app/clock.h"
#include "flow/dlgchannnelsel.h"
#include "flow/dlgpolydatacfg.h"
#include "flow/flowmodeldevdataanalog.h"
#include "flow/flowmodelmeter.h"
#include "flow/flowmodelmulticmd.h"
#include "flow/flowmodelrdctrl.h"
#include "flow/flowmodelwait.h"
#include "flow/flowmodelpulsebtn.h"
#include "flow/registerflowmodels.h"
#include "model/projectstore.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/graphicsview.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/customplot.h"
#include "widgets/kvtablewidget.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QtTest>

using namespace QtNodes;

namespace {

// Sets up dialogs and nodes as real widgets, acts on them and compares what they then hold; small
// helpers read back combo boxes, the preview curve and its labels. Dialogs opened by a click or a
// call are answered by a ScriptedPrompts handler, which has to be queued before the dialog opens.
// The last slot seeds a project, builds whole flow scenes and saves pictures of them. The clock
// source is global state, so it is cleared after every test.
QDateTime FixedNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 41, 7));
}

QStringList ComboItems(const QComboBox *pBox)
{
    QStringList lstItems;
    for (int i = 0; i < pBox->count(); ++i)
        lstItems << pBox->itemText(i);
    return lstItems;
}

// Reads the points as the preview holds them, in the container's own order, so that a test can
// tell a stale curve from a table that is right.
QList<QPointF> CurvePoints(const CDlgPolyDataCfg &objDlg)
{
    QList<QPointF> lstPoints;
    for (auto it = objDlg.Curve()->data()->constBegin(); it != objDlg.Curve()->data()->constEnd(); ++it)
        lstPoints << QPointF(it->key, it->value);
    return lstPoints;
}

QStringList PlotLabels(const CDlgPolyDataCfg &objDlg)
{
    QStringList lstLabels;
    for (int i = 0; i < objDlg.Plot()->itemCount(); ++i) {
        // Plot items of other kinds give null here and are passed over, so the size of the list is
        // the number of text labels.
        if (auto *pText = qobject_cast<QCPItemText *>(objDlg.Plot()->item(i)))
            lstLabels << pText->text();
    }
    return lstLabels;
}

// A Meter with a minute of history on two trend lines, as a running flow
// leaves it.
void FillMeter(CFlowModelMeter *pMeter, double fBase, double fSwing)
{
    // The keys are milliseconds since the epoch from the real clock; a source set with
    // SetClockSource has no effect on this call.
    const double fNow = double(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < 120; ++i) {
        // 120 points at 500 ms steps run from 60000 ms ago to 500 ms ago.
        const double fKey = fNow - 60000.0 + 500.0 * i;
        // The first line swings by the full amount and the second by half: base 50 and swing 40
        // give about 10 to 90 and 30 to 70.
        pMeter->trend(0)->addData(fKey, fBase + fSwing * std::sin(i / 10.0));
        pMeter->trend(1)->addData(fKey, fBase + fSwing / 2 * std::cos(i / 7.0));
    }
    // The value axis is fitted after the points are in, since it takes its range from them.
    pMeter->plot()->yAxis->rescale(true);
    pMeter->plot()->xAxis->setRange(fNow - 60000.0, fNow + 600.0);
}
} // namespace

class TestFlowNodeViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
    }
    // Runs after each data row as well, and also when a check has failed and left the test early,
    // so a fixed clock cannot leak into the next test.
    void cleanup() { SetClockSource(nullptr); }

    void channelDialogKeepsMBelowN_data()
    {
        QTest::addColumn<int>("nTotal");
        QTest::addColumn<int>("nActive");
        QTest::addColumn<int>("nNewTotal");
        // The N shown right after opening, before the test picks nNewTotal.
        QTest::addColumn<int>("nShownTotal");
        QTest::addColumn<int>("nActiveAfter");
        // M may be at most N - 1, so going to N 2 pulls M from 3 down to 1.
        QTest::newRow("4 of 3 to N 2 leaves M 1") << 4 << 3 << 2 << 4 << 1;
        QTest::newRow("N 2 back to 6 keeps M 1") << 2 << 1 << 6 << 2 << 1;
        QTest::newRow("M kept while below N") << 6 << 3 << 5 << 6 << 3;
        QTest::newRow("M 5 to N 3 becomes 2") << 6 << 5 << 3 << 6 << 2;
        // 6 is the largest N on offer, so 9 is cut to it and M 2 still fits.
        QTest::newRow("opened with N 9 shows 6") << 9 << 2 << 6 << 6 << 2;
        QTest::newRow("opened with M equal N shows N-1") << 4 << 4 << 4 << 4 << 3;
    }

    void channelDialogKeepsMBelowN()
    {
        QFETCH(int, nTotal);
        QFETCH(int, nActive);
        QFETCH(int, nNewTotal);
        QFETCH(int, nShownTotal);
        QFETCH(int, nActiveAfter);
        CDlgChannnelSel objDlg(nTotal, nActive);
        QCOMPARE(ComboItems(objDlg.TotalBox()), (QStringList{"2", "3", "4", "5", "6"}));
        QCOMPARE(objDlg.GetTotal(), nShownTotal);
        QCOMPARE(objDlg.ActiveBox()->count(), nShownTotal - 1);
        // The list starts at 2, so the index is N - 2: N 5 is index 3. In the last two rows N is
        // already shown, the index does not move and no change signal comes, so M has to be right
        // from the constructor.
        objDlg.TotalBox()->setCurrentIndex(nNewTotal - 2);
        QCOMPARE(objDlg.GetTotal(), nNewTotal);
        QCOMPARE(objDlg.GetActive(), nActiveAfter);
        // M = N is never offered.
        QCOMPARE(ComboItems(objDlg.ActiveBox()).last(), QString::number(nNewTotal - 1));
        QVERIFY(objDlg.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void polylineDialogPoints_data()
    {
        QTest::addColumn<QList<QPointF>>("lstSet");
        QTest::addColumn<QList<int>>("lstChecked"); // rows to check, then Remove; -1: no Remove
        QTest::addColumn<QList<QPointF>>("lstPoints");
        QTest::newRow("sorted by x") << QList<QPointF>{{5, 50}, {1, 10}, {3, 30}} << QList<int>{-1}
                                     << QList<QPointF>{{1, 10}, {3, 30}, {5, 50}};
        QTest::newRow("remove with none checked") << QList<QPointF>{{2, 1}, {1, 2}} << QList<int>{}
                                                  << QList<QPointF>{{1, 2}, {2, 1}};
        // The numbers are table rows, not x values; both rows are checked before a single Remove.
        QTest::newRow("remove all") << QList<QPointF>{{2, 1}, {1, 2}} << QList<int>{0, 1} << QList<QPointF>{};
        QTest::newRow("remove the middle") << QList<QPointF>{{1, 1}, {2, 2}, {3, 3}} << QList<int>{1}
                                           << QList<QPointF>{{1, 1}, {3, 3}};
        QTest::newRow("none") << QList<QPointF>{} << QList<int>{-1} << QList<QPointF>{};
    }

    void polylineDialogPoints()
    {
        QFETCH(QList<QPointF>, lstSet);
        QFETCH(QList<int>, lstChecked);
        QFETCH(QList<QPointF>, lstPoints);
        CDlgPolyDataCfg objDlg;
        objDlg.SetPoints(lstSet);
        // value(0) of an empty list is 0, not -1, so the row with nothing checked still runs
        // Remove and shows that it takes no point away.
        if (lstChecked.value(0) != -1) {
            for (int nRow : lstChecked)
                objDlg.Table()->item(nRow, 0)->setCheckState(Qt::Checked);
            objDlg.slDelPoint();
        }
        QCOMPARE(objDlg.GetPoints(), lstPoints);
        // The table, the curve and the labels have to agree after every change: same points in the
        // same order, and one label per point.
        QCOMPARE(CurvePoints(objDlg), lstPoints);
        QCOMPARE(PlotLabels(objDlg).size(), lstPoints.size());
        QCOMPARE(objDlg.Table()->rowCount(), lstPoints.size());
        // The first column is numbered again after a removal: with the middle of three rows gone
        // it reads 1, 2 and not 1, 3.
        for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow)
            QCOMPARE(objDlg.Table()->item(nRow, 0)->text(), QString::number(nRow + 1));
    }

    void polylineDialogCellsAndNewPoint()
    {
        CDlgPolyDataCfg objDlg;
        objDlg.SetPoints({{4, 2}});
        objDlg.slNewPoint();
        QCOMPARE(objDlg.Table()->item(1, 0)->checkState(), Qt::Unchecked);
        // The new point (0, 0) is appended as table row 1, yet its label comes first: the preview
        // is sorted by x while the table keeps the order of entry.
        QCOMPARE(PlotLabels(objDlg), (QStringList{"x=0\ny=0", "x=4\ny=2"}));
        // Cells that are no number read as 0; the edit redraws the preview.
        objDlg.Table()->item(0, 1)->setText("abc");
        // A decimal comma does not make a number here, so "1,5" reads as 0 and not as 1.5.
        objDlg.Table()->item(0, 2)->setText("1,5");
        // The signal is emitted by hand to stand for a user's edit of the cell.
        emit objDlg.Table()->siCellEdited(0, 1);
        // Both rows are now (0, 0); points with the same x are kept and not merged, in the result
        // as well as in the curve.
        QCOMPARE(objDlg.GetPoints(), (QList<QPointF>{{0, 0}, {0, 0}}));
        QCOMPARE(CurvePoints(objDlg).size(), 2);
        objDlg.Table()->item(1, 1)->setText("-2.5");
        emit objDlg.Table()->siCellEdited(1, 1);
        // Row 1 now has x -2.5 and moves ahead of row 0 in the curve.
        QCOMPARE(CurvePoints(objDlg), (QList<QPointF>{{-2.5, 0}, {0, 0}}));
        QVERIFY(objDlg.minimumSize() == QSize(800, 400));
    }

    void mOfNButtonOpensChannelDialog_data()
    {
        QTest::addColumn<int>("nNewTotal");
        QTest::addColumn<bool>("bAccept");
        // The button reads M/N, the active count first. The cancelled row shows that a new node
        // starts with 2/3.
        QTest::addColumn<QString>("strButton");
        QTest::newRow("accepted N 5") << 5 << true << "2/5";
        QTest::newRow("accepted N 2 lowers M") << 2 << true << "1/2";
        QTest::newRow("cancelled") << 6 << false << "2/3";
    }

    void mOfNButtonOpensChannelDialog()
    {
        QFETCH(int, nNewTotal);
        QFETCH(bool, bAccept);
        QFETCH(QString, strButton);
        CFlowModelRdCtrl objNode;
        ScriptedPrompts objPrompts;
        // The handler plays the user: it changes N in the open dialog and returns the result the
        // dialog is to close with. It is queued before the click because the answer must be ready
        // when the dialog opens.
        objPrompts.onDialog([nNewTotal, bAccept](QDialog *pDlg) {
            auto *pChannels = qobject_cast<CDlgChannnelSel *>(pDlg);
            // Another kind of dialog is rejected, so the accepted rows then fail on the button
            // text.
            if (!pChannels)
                return int(QDialog::Rejected);
            pChannels->TotalBox()->setCurrentIndex(nNewTotal - 2);
            return int(bAccept ? QDialog::Accepted : QDialog::Rejected);
        });
        QTest::mouseClick(objNode.Button(), Qt::LeftButton);
        // Nothing pending means that the click did open a dialog; without this check the cancelled
        // row would pass even if the button did nothing.
        QCOMPARE(objPrompts.pending(), 0);
        QCOMPARE(objNode.Button()->text(), strButton);
        QCOMPARE(QString("%1/%2").arg(objNode.Active()).arg(objNode.Total()), strButton);
    }

    void polylineEditorReturnsPointsOnlyOnOk_data()
    {
        QTest::addColumn<bool>("bAccept");
        QTest::addColumn<bool>("bChanged");
        QTest::newRow("OK returns sorted points") << true << true;
        QTest::newRow("Cancel keeps the points") << false << false;
    }

    void polylineEditorReturnsPointsOnlyOnOk()
    {
        QFETCH(bool, bAccept);
        QFETCH(bool, bChanged);
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([bAccept](QDialog *pDlg) {
            auto *pPoly = qobject_cast<CDlgPolyDataCfg *>(pDlg);
            if (!pPoly)
                return int(QDialog::Rejected);
            pPoly->slNewPoint();
            // Two points are passed in, so the one just added is row 2; it starts as (0, 0) and
            // becomes (-1, 0), which sorts to the front.
            pPoly->Table()->item(2, 1)->setText("-1");
            return int(bAccept ? QDialog::Accepted : QDialog::Rejected);
        });
        QVector<QPointF> vecPoints{{3, 30}, {1, 10}};
        QCOMPARE(CDlgPolyDataCfg::EditPoints(vecPoints), bAccept);
        // The vector is both input and result. On Cancel it keeps even its unsorted order, 3
        // before 1, so sorting must not touch the caller's points before OK.
        QCOMPARE(vecPoints, bChanged ? (QVector<QPointF>{{-1, 0}, {1, 10}, {3, 30}}) : (QVector<QPointF>{{3, 30}, {1, 10}}));
    }

    // At its default 300 x 100 the Meter's value axis shows only as many
    // labels as it has room for: each lies inside the plot and apart from
    // the next, whatever range the lines span.
    void meterValueLabelsStayApart_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("swing");
        QTest::addColumn<QSize>("size");
        QTest::newRow("no values yet") << 0.0 << 0.0 << QSize(300, 100);
        QTest::newRow("0 to 100") << 50.0 << 40.0 << QSize(300, 100);
        // 20 plus or minus 0.003 needs labels with many digits, which puts the width check to
        // work; the row with large values does the same with long whole numbers.
        QTest::newRow("a tiny range") << 20.0 << 0.003 << QSize(300, 100);
        QTest::newRow("large values") << 12345.0 << 2000.0 << QSize(300, 100);
        QTest::newRow("a taller plot shows more") << 50.0 << 40.0 << QSize(420, 260);
    }
    void meterValueLabelsStayApart()
    {
        QFETCH(double, base);
        QFETCH(double, swing);
        QFETCH(QSize, size);
        CFlowModelMeter objNode;
        CVrxUICurve *pPlot = objNode.plot();
        pPlot->resize(size);
        // A swing of 0 stands for a Meter without data, whose axis still has to show sound labels.
        if (swing > 0)
            FillMeter(&objNode, base, swing);
        pPlot->show();
        QVERIFY(QTest::qWaitForWindowExposed(pPlot));
        // The count a layout asks for shows from the next replot on.
        pPlot->replot();
        pPlot->replot();
        QCPAxis *pAxis = pPlot->yAxis;
        const QFontMetrics objMetrics(pAxis->tickLabelFont());
        const QVector<double> vecTicks = pAxis->tickVector();
        const QVector<QString> vecLabels = pAxis->tickVectorLabels();
        QVERIFY(!vecTicks.isEmpty());
        // Starts far outside the plot, so the first tick passes the distance check.
        double fPrevious = -1e9;
        for (int i = 0; i < vecTicks.size(); ++i) {
            const double fY = pAxis->coordToPixel(vecTicks.at(i));
            const QString strWhere = QString("%1 at y %2").arg(vecLabels.value(i)).arg(fY);
            // A label is taken as centred on its tick, so half a text height above and below must
            // still fall inside the plot.
            QVERIFY2(fY - objMetrics.height() / 2.0 >= 0 && fY + objMetrics.height() / 2.0 <= size.height(),
                     qPrintable(strWhere));
            // Pixel y falls as values rise, hence the absolute distance. One text height plus a
            // pixel keeps neighbouring labels from touching.
            QVERIFY2(qAbs(fY - fPrevious) >= objMetrics.height() + 1, qPrintable(strWhere));
            // The labels stand left of the axis rectangle; one wider than that margin would be cut
            // off at the plot's edge.
            QVERIFY2(objMetrics.horizontalAdvance(vecLabels.value(i)) < pPlot->axisRect()->left(), qPrintable(strWhere));
            fPrevious = fY;
        }
    }

    void meterTickCountFollowsTheAxisHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ticks");
        QTest::newRow("too low for two") << 20 << 1;
        QTest::newRow("default node") << 60 << 2;
        QTest::newRow("taller") << 150 << 5;
        QTest::newRow("never more than five") << 1000 << 5;
    }
    void meterTickCountFollowsTheAxisHeight()
    {
        QFETCH(int, height);
        QFETCH(int, ticks);
        // The function is called without a plot, and the second argument stays at 14 so that only
        // the height varies. 150 and 1000 both give 5, which shows the upper limit.
        QCOMPARE(CFlowModelMeter::ValueTickCount(height, 14), ticks);
    }

    void screenshots()
    {
        // With a fixed time, nodes that read this clock look the same in each run.
        SetClockSource(&FixedNow);
        ClearProjectCfg();
        const quint32 nMaster = storefixture::SeedDevices("M NET2 1 =Boiler").at(0);
        QList<DEVICE_DATA_PARA_S> lstPoints;
        // The address doubles as the index into the three names, so address 2 is "Valve".
        for (quint16 nAddr : {0, 1, 2})
            lstPoints << storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, 1, 0, 16,
                                                 QStringList{"Flow rate", "Pressure", "Valve"}.at(nAddr));
        const QList<quint32> lstData = storefixture::AppendDataPoints(nMaster, lstPoints);
        for (int nLanguage : {0, 1}) {
            // Set before the models, scenes and dialogs are built, so that texts made during
            // construction are in the language of this pass.
            LanguageScope objLanguage(nLanguage);
            // Model, scene and view are declared in this order because each uses the one before;
            // they are destroyed in reverse.
            DataFlowGraphModel objModel(RegisterFlowModels());
            DataFlowGraphicsScene objScene(objModel);
            GraphicsView objView(&objScene);
            objView.resize(1500, 900);
            auto fnAdd = [&objModel](const QString &strName, QPointF objPos, const QString &strJson = QString()) {
                // Without JSON the node keeps its defaults, as Dev_DI does below, which is shown
                // without a device or data point.
                const NodeId nId = objModel.addNode(strName);
                if (!strJson.isEmpty())
                    objModel.delegateModel(nId)->load(QJsonDocument::fromJson(strJson.toUtf8()).object());
                objModel.setNodeData(nId, NodeRole::Position, objPos);
                return nId;
            };
            // arg fills the lowest marker, so the device id goes into %1 here and %2 stays open
            // for the data point id added at each use.
            const QString strBound = QString(R"({"dev": "%1", "data": "%2"})").arg(nMaster);
            fnAdd("Timer", {0, 0}, R"({"timer_c": "5", "timer_u": "S"})");
            fnAdd("Clock", {0, 150}, R"({"clock_date": "2026-12-24", "clock_time": "08:30:00"})");
            const NodeId nDateTime = fnAdd("DateTime", {0, 380});
            objModel.delegateModel(nDateTime)->setReady(true);
            // The slot is called by name right after the node is made ready, so the picture does
            // not have to wait for a timer to run out.
            QMetaObject::invokeMethod(objModel.delegateModel(nDateTime), "slTimer");
            const NodeId nAI = fnAdd("Dev_AI", {230, 0}, strBound.arg(lstData.at(0)));
            // No device delivers values in this test, so the text is put straight into the label;
            // the progress of the wait node is set in the same way.
            objModel.delegateModel<CFlowModelDevDataAnalog>(nAI)->Widget()->ValueLabel()->setText("12.5");
            fnAdd("Dev_AO", {230, 190}, strBound.arg(lstData.at(2)));
            fnAdd("Dev_DI", {230, 380});
            fnAdd("PulseBtn", {470, 0});
            const NodeId nWait = fnAdd("mp_wait", {470, 130});
            objModel.delegateModel<CFlowModelWait>(nWait)->Progress()->setValue(60.0);
            fnAdd("S_on_delay", {470, 280});
            fnAdd("Alg_PID(Pos)", {470, 400});
            fnAdd("RdCtrl", {680, 0}, R"({"all": "4", "sel": "3"})");
            fnAdd("multicrtl", {680, 180}, R"({"datas": [{"dev": "1", "data": "1"}, {"dev": "1", "data": "2"}]})");
            const NodeId nCmd = fnAdd("multicmd", {900, 0},
                                      QString(R"({"datas": [{"dev": "%1", "data": "%2"}, {"dev": "%1", "data": "%3"}, {"dev": "%1", "data": "%4"}]})")
                                          .arg(nMaster)
                                          .arg(lstData.at(0))
                                          .arg(lstData.at(1))
                                          .arg(lstData.at(2)));
            auto *pTable = objModel.delegateModel<CFlowModelMultiCMD>(nCmd)->Table();
            // Write on change is turned off before values are filled in. Row 1 gets none, so the
            // picture shows rows with and without a value.
            pTable->SetWriteOnChange(false);
            pTable->SetCmdValue(0, "20");
            pTable->SetCmdValue(2, "1");
            fnAdd("TriggerPulse", {680, 300});
            fnAdd("PulseGen", {680, 400});
            fnAdd("Delay", {900, 400});
            objView.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objView));
            objView.centerOn(objScene.itemsBoundingRect().center());
            SaveScreenshot(&objView, "flow", "timeddevicenodes");

            // Two Meters at their default size, one with a minute of values, as the flow page shows them.
            DataFlowGraphModel objMeters(RegisterFlowModels());
            DataFlowGraphicsScene objMeterScene(objMeters);
            GraphicsView objMeterView(&objMeterScene);
            const NodeId nFull = objMeters.addNode("Meter");
            const NodeId nEmpty = objMeters.addNode("Meter");
            objMeters.setNodeData(nEmpty, NodeRole::Position, QPointF(0, 200));
            FillMeter(objMeters.delegateModel<CFlowModelMeter>(nFull), 50, 40);
            objMeterView.resize(480, 420);
            objMeterView.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objMeterView));
            objMeterView.centerOn(objMeterScene.itemsBoundingRect().center());
            // Lets outstanding events run, so that the plots are painted before the picture is
            // taken.
            QTest::qWait(50);
            SaveScreenshot(&objMeterView, "flow", "meter-300x100");

            CDlgChannnelSel objChannels(4, 3);
            objChannels.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objChannels));
            SaveScreenshot(&objChannels, "flow", "dlgchannnelsel");

            CDlgPolyDataCfg objPoly;
            objPoly.SetPoints({{0, 0}, {20, 35}, {50, 40}, {100, 90}});
            objPoly.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objPoly));
            SaveScreenshot(&objPoly, "flow", "dlgpolydatacfg");
        }
    }
};

QTEST_MAIN(TestFlowNodeViews)
#include "tst_flownodeviews.moc"
