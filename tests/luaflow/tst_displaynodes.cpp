// The meter, alarm-lamp and polyline nodes: the polyline's mapping, the
// meter's window, sizes and refresh rate, the lamp's pictures, their saved
// settings, and a picture of the three in a flow next to a Lua node.

#include "flow/flowmodellua.h"
#include "flow/flowmodelmeter.h"
#include "flow/flowmodelpolyctrl.h"
#include "flow/flowmodeltagalarm.h"
#include "flow/polylinerule.h"
#include "flow/registerflowmodels.h"
#include "luanodesteps.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/graphicsview.h"
#include "nodes/styleset.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cfloat>
#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

// Test-table cells are stored by meta type, so a point list must be known to Qt's type system
// before addColumn() and QFETCH can carry it. The macro specialises a Qt template and therefore
// stands outside every namespace.
Q_DECLARE_METATYPE(QVector<QPointF>)

using namespace luanode;

namespace {

// Wraps points in the form the polyline node loads from a saved flow. The array goes in unchecked,
// so tables can also pass elements that are no points.
QJsonObject PointsObject(const QJsonArray &arrPoints)
{
    return QJsonObject{{"model-name", "PolyCtrl"}, {"points", arrPoints}};
}

} // namespace

// Each case builds its own nodes and drives them through setInputData() and outputData(), with no
// flow around them except in the screenshot case. QtTest pairs a slot with its table by the _data
// suffix and runs it once per row. The polyline's points editor is set through the class rather
// than a node, so the case that installs one also takes it out again.
class TestDisplayNodes : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots: the widgets need the test look, signal spies can only record a
    // port index once its type is registered, and the Lua node in the screenshot needs its script
    // host.
    void initTestCase() { StartNodeTests(); }

    void polylineMapsTheInput_data()
    {
        QTest::addColumn<QVector<QPointF>>("vecPoints");
        QTest::addColumn<QString>("strX");
        QTest::addColumn<QString>("strY");
        const QVector<QPointF> vecLine{{0, 0}, {10, 100}};
        // Halfway between x 0 and x 10, so the result is 0 + 100 * 5 / 10 = 50. The rows left and
        // right of the curve show that the ends are held, not extrapolated.
        QTest::newRow("inside") << vecLine << "5" << "50";
        QTest::newRow("left of the curve") << vecLine << "-3" << "0";
        QTest::newRow("at the last x") << vecLine << "10" << "100";
        QTest::newRow("right of the curve") << vecLine << "20" << "100";
        QTest::newRow("at the first x") << vecLine << "0" << "0";
        QTest::newRow("no number reads 0") << vecLine << "abc" << "0";
        // One third has no finite decimal form, so this row fixes the output text at six digits.
        QTest::newRow("six digits") << QVector<QPointF>{{0, 0}, {3, 1}} << "1" << "0.333333";
        // 1.5 falls in the second segment: 10 + (30 - 10) * 0.5 = 20. Using the first segment's
        // slope would give 15.
        QTest::newRow("three segments") << QVector<QPointF>{{0, 0}, {1, 10}, {2, 30}} << "1.5" << "20";
        QTest::newRow("falling segment") << QVector<QPointF>{{0, 100}, {10, 0}} << "2.5" << "75";
        // The points are not sorted before the lookup. Input 5 lies left of the first listed x,
        // 10, so the first listed y, 100, comes out; sorted points would give 50.
        QTest::newRow("unsorted file order: first y")
            << QVector<QPointF>{{10, 100}, {0, 0}} << "5" << "100";
        // nextafter gives the closest double above 1, so the second and third points differ by one
        // rounding step in x. Input 1 equals the second x exactly, yet the third point's 9 is
        // expected; a lookup that stops at the exact match would give 5.
        QTest::newRow("step one rounding step wide takes the right y")
            << QVector<QPointF>{{0, 0}, {1, 5}, {std::nextafter(1.0, 2.0), 9}, {2, 9}} << "1" << "9";
        // Empty text is not the same as text that is no number: "abc" is mapped as 0, while an
        // empty input passes through as empty.
        QTest::newRow("empty input stays empty") << vecLine << "" << "";
        QTest::newRow("single point hit") << QVector<QPointF>{{2, 7}} << "2" << "7";
        // The text reads as the double next above 2, so a single point has to be matched with a
        // tolerance and not by plain equality.
        QTest::newRow("single point hit within rounding") << QVector<QPointF>{{2, 7}} << "2.0000000000000004" << "7";
        QTest::newRow("single point missed: text unchanged") << QVector<QPointF>{{2, 7}} << "3" << "3";
        // With a single point, a miss hands the text on, so "abc" comes out as it is and not as
        // the 0 it gives on a real curve.
        QTest::newRow("single point: no number unchanged") << QVector<QPointF>{{2, 7}} << "abc" << "abc";
        // The leading blank and the trailing zero would be lost if the text were parsed and
        // formatted again, so this row proves that it is passed on untouched.
        QTest::newRow("no points: text unchanged") << QVector<QPointF>{} << " 1.50" << " 1.50";
    }
    void polylineMapsTheInput()
    {
        QFETCH(QVector<QPointF>, vecPoints);
        QFETCH(QString, strX);
        QFETCH(QString, strY);
        QCOMPARE(PolylineOutput(strX, vecPoints), strY);
    }

    // Every input is announced, the empty text too, and the output follows
    // the points loaded from the file in their order.
    void polylineNodeAnnouncesEveryInput()
    {
        CFlowModelPolyCtrl objNode;
        QCOMPARE(objNode.name(), QStringLiteral("PolyCtrl"));
        QCOMPARE(objNode.caption(), QStringLiteral("FX"));
        auto *pButton = qobject_cast<QPushButton *>(objNode.embeddedWidget());
        QCOMPARE(pButton->text(), QStringLiteral("P0"));
        QCOMPARE(pButton->size(), QSize(60, 30));
        QCOMPARE(pButton->objectName(), QStringLiteral("greenButton"));
        // Counts the announcements from here to the end of the case; the last line compares the
        // total.
        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::dataUpdated);
        objNode.setInputData("7", 0);
        QCOMPARE(objNode.outputData(0), QStringLiteral("7"));
        objNode.load(PointsObject(QJsonArray{QJsonObject{{"x", 0}, {"y", 0}}, QJsonObject{{"x", 10}, {"y", 100}}}));
        QCOMPARE(pButton->text(), QStringLiteral("P2"));
        // Loading does not recompute.
        QCOMPARE(objNode.outputData(0), QStringLiteral("7"));
        objNode.setInputData("5", 0);
        QCOMPARE(objNode.outputData(0), QStringLiteral("50"));
        // The same value again still has to be announced, since the node does not suppress
        // repeats.
        objNode.setInputData("5", 0);
        objNode.setInputData("", 0);
        QCOMPARE(objNode.outputData(0), QString());
        // The node's input is port 0; a value for port 1 must be ignored without an announcement.
        objNode.setInputData("5", 1);
        // Four announcements: "7", "5", "5" and the empty text. Neither load() nor the value for
        // port 1 adds one.
        QCOMPARE(objSpy.size(), 4);
    }

    void polylinePointsFromAFile_data()
    {
        QTest::addColumn<QJsonObject>("objSaved");
        QTest::addColumn<QVector<QPointF>>("vecPoints");
        QTest::newRow("file order kept")
            << PointsObject({QJsonObject{{"x", 5}, {"y", 1}}, QJsonObject{{"x", 1}, {"y", 2}}})
            << QVector<QPointF>{{5, 1}, {1, 2}};
        // A text, a boolean, a null and a missing key each read as 0, but the point itself stays,
        // so four objects still give four points.
        QTest::newRow("cells that are no numbers read 0")
            << PointsObject({QJsonObject{{"x", "3"}, {"y", true}}, QJsonObject{{"x", QJsonValue()}, {"y", 4}},
                             QJsonObject{{"y", 6}}, QJsonObject{}})
            << QVector<QPointF>{{0, 0}, {0, 4}, {0, 6}, {0, 0}};
        // An element that is no object is dropped altogether, unlike an object with bad cells,
        // which keeps its place in the list.
        QTest::newRow("elements that are no objects skipped")
            << PointsObject({1, "x", QJsonArray{1, 2}, QJsonObject{{"x", 1}, {"y", 2}}}) << QVector<QPointF>{{1, 2}};
        QTest::newRow("points not a list") << QJsonObject{{"model-name", "PolyCtrl"}, {"points", "1,2"}}
                                           << QVector<QPointF>{};
        QTest::newRow("no points key") << QJsonObject{{"model-name", "PolyCtrl"}} << QVector<QPointF>{};
    }
    void polylinePointsFromAFile()
    {
        QFETCH(QJsonObject, objSaved);
        QFETCH(QVector<QPointF>, vecPoints);
        CFlowModelPolyCtrl objNode;
        // Gives the node a point first, so the rows that expect an empty list prove that load()
        // replaces the old points even when the file has no usable list.
        objNode.load(PointsObject({QJsonObject{{"x", 9}, {"y", 9}}}));
        objNode.load(objSaved);
        QCOMPARE(objNode.points(), vecPoints);
        QCOMPARE(qobject_cast<QPushButton *>(objNode.embeddedWidget())->text(),
                 QStringLiteral("P%1").arg(vecPoints.size()));

        // What save() writes must load into a second node as the same points in the same order.
        CFlowModelPolyCtrl objCopy;
        objCopy.load(objNode.save());
        QCOMPARE(objCopy.points(), vecPoints);
    }

    void polylineTakesAtMostAThousandPoints()
    {
        QJsonArray arrPoints;
        for (int i = 0; i < 1500; ++i)
            arrPoints.append(QJsonObject{{"x", i}, {"y", 2 * i}});
        CFlowModelPolyCtrl objNode;
        objNode.load(PointsObject(arrPoints));
        QCOMPARE(objNode.points().size(), CFlowModelPolyCtrl::MAX_POINTS);
        // The surplus is cut from the end: the last point kept is i = 999, hence (999, 1998).
        QCOMPARE(objNode.points().last(), QPointF(999, 1998));
        QCOMPARE(qobject_cast<QPushButton *>(objNode.embeddedWidget())->text(), QStringLiteral("P1000"));
        // 5000 lies right of the curve and takes the last kept y, 1998. With all 1500 points it
        // would be 2998.
        objNode.setInputData("5000", 0);
        QCOMPARE(objNode.outputData(0), QStringLiteral("1998"));
    }

    // The button hands the points to the editor; only a confirmed edit
    // replaces them, and the output waits for the next input.
    void polylineButtonEditsThePoints()
    {
        CFlowModelPolyCtrl objNode;
        auto *pButton = qobject_cast<QPushButton *>(objNode.embeddedWidget());
        pButton->click(); // no editor installed: nothing happens
        QCOMPARE(pButton->text(), QStringLiteral("P0"));

        QVector<QPointF> vecGiven;
        bool bConfirm = true;
        // The editor changes the list in place and reports by its return value whether the edit
        // counts. The lambda holds references to this function's locals, so flipping bConfirm
        // later changes its answer without installing it again.
        CFlowModelPolyCtrl::SetPointsEditor([&](QVector<QPointF> &vecPoints) {
            vecGiven = vecPoints;
            vecPoints = {{0, 0}, {1, 10}, {2, 40}};
            return bConfirm;
        });
        objNode.setInputData("1.5", 0);
        pButton->click();
        // The node had no points yet, so the editor was given an empty list.
        QCOMPARE(vecGiven, QVector<QPointF>{});
        QCOMPARE(pButton->text(), QStringLiteral("P3"));
        QCOMPARE(objNode.outputData(0), QStringLiteral("1.5"));
        objNode.setInputData("1.5", 0);
        // The same input now meets the edited points: 10 + (40 - 10) * 0.5 = 25.
        QCOMPARE(objNode.outputData(0), QStringLiteral("25"));

        bConfirm = false;
        pButton->click();
        // This time the editor was handed the three points confirmed before.
        QCOMPARE(vecGiven.size(), 3);
        QCOMPARE(objNode.points().size(), 3);
        // The installed lambda refers to locals that end with this function, so it must not stay
        // behind for later cases.
        CFlowModelPolyCtrl::SetPointsEditor({});
    }

    void alarmLampLightsForOneOnly_data()
    {
        QTest::addColumn<QString>("strValue");
        QTest::addColumn<bool>("bLit");
        QTest::newRow("1") << "1" << true;
        // The lamp compares text, not numbers: "1.0" and " 1" equal one in value but leave it
        // dark.
        QTest::newRow("1.0") << "1.0" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank before 1") << " 1" << false;
    }
    void alarmLampLightsForOneOnly()
    {
        QFETCH(QString, strValue);
        QFETCH(bool, bLit);
        CFlowModelTagAlarm objNode;
        QVERIFY(!objNode.captionVisible());
        auto *pLamp = qobject_cast<QLabel *>(objNode.embeddedWidget());
        QCOMPARE(pLamp->size(), QSize(48, 48));
        const QImage objOff = pLamp->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!objOff.isNull());
        // Lights the lamp before the row's value arrives, so a row that expects it dark also
        // proves that it goes out again.
        objNode.setInputData("1", 0);
        const QImage objOn = pLamp->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(objOn != objOff);
        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::dataUpdated);
        objNode.setInputData(strValue, 0);
        QCOMPARE(objNode.isLit(), bLit);
        QCOMPARE(pLamp->pixmap(Qt::ReturnByValue).toImage(), bLit ? objOn : objOff);
        // The lamp only shows its value and announces no output; its saved form below holds no lit
        // state either.
        QCOMPARE(objSpy.size(), 0);
        QCOMPARE(objNode.save().keys(), QStringList{"model-name"});
    }

    void meterWindowFromT_data()
    {
        QTest::addColumn<QString>("strT");
        QTest::addColumn<double>("fWindowMs");
        // T is in seconds and the window in milliseconds, held between 1 s and 6000 s: 0.5 becomes
        // 1000 and 10000 becomes 6000000.
        QTest::newRow("half a second gives one") << "0.5" << 1000.0;
        QTest::newRow("10000 gives 6000 s") << "10000" << 6000000.0;
        QTest::newRow("30 s") << "30" << 30000.0;
        QTest::newRow("negative") << "-5" << 1000.0;
        QTest::newRow("no number") << "abc" << 1000.0;
        // NaN compares false with everything, so a clamp made of plain comparisons could let it
        // through. It must end at the lower bound, while infinity ends at the upper one.
        QTest::newRow("nan") << "nan" << 1000.0;
        QTest::newRow("inf") << "inf" << 6000000.0;
    }
    void meterWindowFromT()
    {
        QFETCH(QString, strT);
        QFETCH(double, fWindowMs);
        CFlowModelMeter objNode;
        QCOMPARE(objNode.windowMs(), 60000.0);
        objNode.setInputData(strT, 3);
        QCOMPARE(objNode.windowMs(), fWindowMs);
        // T adds no point.
        for (int i = 0; i < CFlowModelMeter::TREND_COUNT; ++i)
            QCOMPARE(objNode.trend(i)->dataCount(), 0);
        // A removed T keeps the window.
        objNode.setInputData("", 3);
        // An empty T means the connection is gone, which differs from "abc": that text sets the
        // shortest window, the empty one changes nothing.
        QCOMPARE(objNode.windowMs(), fWindowMs);
    }

    // Saved sizes are texts; what a file gives is clamped to the plot's
    // minimum and to a bound no shared file can push past.
    void meterSizeFromAFile_data()
    {
        QTest::addColumn<QJsonObject>("objSaved");
        QTest::addColumn<QSize>("objSize");
        QTest::newRow("missing size") << QJsonObject{{"model-name", "Meter"}} << QSize(300, 100);
        QTest::newRow("saved size") << QJsonObject{{"width", "800"}, {"height", "400"}} << QSize(800, 400);
        QTest::newRow("below the minimum") << QJsonObject{{"width", "20"}, {"height", "-5"}} << QSize(300, 100);
        QTest::newRow("huge") << QJsonObject{{"width", "2000000000"}, {"height", "99999"}} << QSize(4096, 4096);
        // "1e9" is not accepted as a size and falls back to the minimum 100; read as a
        // floating-point number it would have been clamped to 4096.
        QTest::newRow("no numbers") << QJsonObject{{"width", "wide"}, {"height", "1e9"}} << QSize(300, 100);
        QTest::newRow("JSON numbers are no texts") << QJsonObject{{"width", 800}, {"height", 400}} << QSize(300, 100);
    }
    void meterSizeFromAFile()
    {
        QFETCH(QJsonObject, objSaved);
        QFETCH(QSize, objSize);
        CFlowModelMeter objNode;
        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::embeddedWidgetSizeUpdated);
        objNode.load(objSaved);
        QCOMPARE(objNode.embeddedWidget()->size(), objSize);
        // One size announcement per load, also in the rows where the size stays at 300 x 100.
        QCOMPARE(objSpy.size(), 1);
        // Saving writes the clamped size as text, so an oversized value from a file does not
        // survive the next save.
        const QJsonObject objAgain = objNode.save();
        QCOMPARE(objAgain.value("width").toString(), QString::number(objSize.width()));
        QCOMPARE(objAgain.value("height").toString(), QString::number(objSize.height()));
    }

    void meterLook()
    {
        CFlowModelMeter objNode;
        QCOMPARE(objNode.name(), QStringLiteral("Meter"));
        QCOMPARE(objNode.caption(), QStringLiteral("METER"));
        QVERIFY(objNode.resizable());
        QCOMPARE(objNode.portCount(PortType::In), 4u);
        QCOMPARE(objNode.portCount(PortType::Out), 0u);
        const QStringList lstCaptions{objNode.portCaption(PortType::In, 0), objNode.portCaption(PortType::In, 1),
                                      objNode.portCaption(PortType::In, 2), objNode.portCaption(PortType::In, 3)};
        QCOMPARE(lstCaptions, (QStringList{"DA", "DB", "DC", "T"}));
        QCOMPARE(objNode.plot()->minimumSize(), QSize(300, 100));
        QCOMPARE(objNode.plot()->size(), QSize(300, 100));
        QCOMPARE(objNode.trend(0)->name(), QStringLiteral("DA"));
        QCOMPARE(objNode.trend(1)->pen().color(), QColor(0, 191, 255));
        QCOMPARE(objNode.trend(2)->pen().color(), QColor(255, 255, 0));
        QVERIFY(!objNode.plot()->legend->visible());
        QVERIFY(!objNode.plot()->xAxis->grid()->visible());
        // White on a dark body; the node style's font colour where it gives one.
        QColor objForeground = QtNodes::StyleSet::node().fontColor();
        if (!objForeground.isValid())
            objForeground = Qt::white;
        QCOMPARE(objNode.plot()->xAxis->basePen(), QPen(objForeground, 2));
        QCOMPARE(objNode.plot()->yAxis->tickLabelColor(), objForeground);
        QCOMPARE(objNode.trend(0)->pen().color(), objForeground);
    }

    // Each line keeps the points of the last window; a removed connection
    // clears its own line only.
    void meterLinesKeepTheirWindow()
    {
        CFlowModelMeter objNode;
        // Asks for the shortest window, 1 s, to keep the wait below short.
        objNode.setInputData("0.5", 3);
        objNode.setInputData("1", 0);
        objNode.setInputData("2", 0);
        objNode.setInputData("abc", 1);
        objNode.setInputData("7", 2);
        QCOMPARE(objNode.trend(0)->dataCount(), 2);
        // Text that is no number is plotted as 0, whereas the empty text further down clears the
        // line.
        QCOMPARE(objNode.trend(1)->data()->at(0)->value, 0.0);
        // Longer than the 1 s window, so both points of the first line are out of date when its
        // next value arrives and cuts them.
        QTest::qWait(1100);
        objNode.setInputData("3", 0);
        QCOMPARE(objNode.trend(0)->dataCount(), 1);
        QCOMPARE(objNode.trend(0)->data()->at(0)->value, 3.0);
        // The other lines are cut only by their own new points.
        QCOMPARE(objNode.trend(1)->dataCount(), 1);
        objNode.setInputData("", 1);
        QCOMPARE(objNode.trend(1)->dataCount(), 0);
        QCOMPARE(objNode.trend(0)->dataCount(), 1);
        QCOMPARE(objNode.trend(2)->dataCount(), 1);
        // The meter's inputs end at port 3, so a value for port 4 must leave the lines alone.
        objNode.setInputData("9", 4);
        QCOMPARE(objNode.trend(0)->dataCount(), 1);
    }

    // Values every 10 ms: at most one replot per 100 ms, and the time axis
    // spans the window and ends a hundredth of it right of the newest point.
    void meterReplotsAtMostTenTimesASecond()
    {
        CFlowModelMeter objNode;
        CVrxUICurve *pPlot = objNode.plot();
        pPlot->resize(400, 200);
        pPlot->show();
        QVERIFY(QTest::qWaitForWindowExposed(pPlot));
        // Lets the replots caused by showing the window pass before the spy starts counting.
        QTest::qWait(150);
        QSignalSpy objReplots(pPlot, &QCustomPlot::afterReplot);
        QElapsedTimer objClock;
        objClock.start();
        int nValues = 0;
        while (objClock.elapsed() < 1000) {
            objNode.setInputData(QString::number(nValues++ % 50), 0);
            QTest::qWait(10);
        }
        const qint64 nElapsed = objClock.elapsed();
        QTest::qWait(20);
        // The extra one allows for a replot right at the start: 1000 ms at one per 100 ms gives at
        // most 11.
        QVERIFY2(objReplots.size() <= nElapsed / CFlowModelMeter::REFRESH_MS + 1,
                 qPrintable(QString("%1 replots in %2 ms").arg(objReplots.size()).arg(nElapsed)));
        // The lower bound proves that the plot does refresh while values keep coming; it is far
        // below ten so that a slow machine still passes.
        QVERIFY2(objReplots.size() >= 3, qPrintable(QString::number(objReplots.size())));
        const QCPRange objRange = pPlot->xAxis->range();
        QCOMPARE(objRange.size(), 60000.0);
        const double fNewest = objNode.trend(0)->data()->at(objNode.trend(0)->dataCount() - 1)->key;
        // 600 is a hundredth of the 60000 ms window; the rest is slack for timing. The axis moves
        // only on a refresh, so points that arrive afterwards narrow the gap, but it must stay
        // above zero.
        QVERIFY(objRange.upper - fNewest <= 600.0 + CFlowModelMeter::REFRESH_MS + 50);
        QVERIFY(objRange.upper > fNewest);
        QCOMPARE(pPlot->yAxis->range().lower, 0.0);
        // The value axis spans the values seen up to the last refresh.
        QVERIFY(pPlot->yAxis->range().upper > 0.0 && pPlot->yAxis->range().upper <= 49.0);
        pPlot->hide();
    }

    void screenshotOfTheNodes()
    {
        for (int nLanguage : {0, 1}) {
            // Set before the nodes are built, so that they are created under the language of this
            // round.
            LanguageScope objLanguage(nLanguage);
            // Model, scene and view are declared in this order because each uses the one before;
            // they are destroyed in reverse.
            QtNodes::DataFlowGraphModel objModel(RegisterFlowModels());
            QtNodes::DataFlowGraphicsScene objScene(objModel);
            QtNodes::GraphicsView objView(&objScene);
            objView.resize(1100, 560);

            const QtNodes::NodeId nSwitch = objModel.addNode("Switch");
            const QtNodes::NodeId nLua = objModel.addNode("luascript");
            const QtNodes::NodeId nPoly = objModel.addNode("PolyCtrl");
            const QtNodes::NodeId nMeter = objModel.addNode("Meter");
            const QtNodes::NodeId nAlarm = objModel.addNode("tag_alarm");
            objModel.setNodeData(nSwitch, QtNodes::NodeRole::Position, QPointF(0, 150));
            objModel.setNodeData(nLua, QtNodes::NodeRole::Position, QPointF(160, 20));
            objModel.setNodeData(nPoly, QtNodes::NodeRole::Position, QPointF(360, 20));
            objModel.setNodeData(nMeter, QtNodes::NodeRole::Position, QPointF(560, 20));
            objModel.setNodeData(nAlarm, QtNodes::NodeRole::Position, QPointF(360, 300));
            auto *pLua = objModel.delegateModel<CFlowModelLUA>(nLua);
            // The first result is ten times X1 and feeds the polyline, the second is X1 itself and
            // feeds the lamp, which lights only for the text "1".
            pLua->load(QJsonObject{{"txt", "function MainProc(X1,X2,X3,X4,X5,X6,X7,X8)\n"
                                           "  return X1*10, X1, 0, 0, 0, 0, 0, 0\nend"}});
            objModel.delegateModel<CFlowModelPolyCtrl>(nPoly)->load(
                PointsObject({QJsonObject{{"x", 0}, {"y", 0}}, QJsonObject{{"x", 10}, {"y", 100}}}));
            // Each connection lists the giving node, its output port, the taking node and its
            // input port.
            objModel.addConnection({nSwitch, 0, nLua, 1});
            objModel.addConnection({nLua, 0, nPoly, 0});
            objModel.addConnection({nPoly, 0, nMeter, 0});
            objModel.addConnection({nLua, 1, nAlarm, 0});

            // Three minutes of history so the lines have a shape; a fresh
            // value then moves the axes.
            auto *pMeter = objModel.delegateModel<CFlowModelMeter>(nMeter);
            pMeter->load(QJsonObject{{"width", "420"}, {"height", "260"}});
            const double fNow = double(QDateTime::currentMSecsSinceEpoch());
            // 120 points 500 ms apart, from 60 s back to half a second before now, go straight
            // into the trends because setInputData() offers no way to give a time of its own.
            for (int i = 0; i < 120; ++i) {
                const double fKey = fNow - 60000.0 + 500.0 * i;
                pMeter->trend(0)->addData(fKey, 50 + 40 * std::sin(i / 10.0));
                pMeter->trend(1)->addData(fKey, 50 + 25 * std::cos(i / 7.0));
                // The integer division makes a staircase: 20 for the first twenty points, then 10
                // more every twenty, up to 70.
                pMeter->trend(2)->addData(fKey, 20 + (i / 20) * 10);
            }
            // Waits out the refresh interval so that the rate limit does not hold back the drawing
            // of the next value.
            QTest::qWait(CFlowModelMeter::REFRESH_MS + 20);
            pMeter->setInputData("60", 0);
            // The lamp gets its value directly, so the picture shows it lit without anyone working
            // the switch.
            objModel.delegateModel<CFlowModelTagAlarm>(nAlarm)->setInputData("1", 0);

            objView.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objView));
            objView.centerOn(objScene.itemsBoundingRect().center());
            // Runs the event loop so that the centred view is painted before the picture is taken.
            QTest::qWait(50);
            QVERIFY(!SaveScreenshot(&objView, QStringLiteral("flow"), QStringLiteral("display-nodes")).isEmpty());
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDisplayNodes)
#include "tst_displaynodes.moc"
