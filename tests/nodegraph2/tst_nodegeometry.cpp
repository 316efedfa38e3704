// Node geometry from the default font's metrics, the node painter rendered
// into images, and the shape of connections.

#include "nodes/connectiongeometry.h"
#include "nodes/connectionstyle.h"
#include "nodes/defaulthorizontalnodegeometry.h"
#include "nodes/defaultnodepainter.h"
#include "nodes/styleset.h"
#include "scenefixture.h"

#include "app/msgtable.h"

#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

using namespace QtNodes;

namespace {

// Recomputes the expected layout from the application's default font, so the expected sizes hold
// on machines with different fonts. It is built inside the test functions and never as a global,
// because font metrics need the application object that QTEST_MAIN creates first.
struct Metrics
{
    // Port labels are measured in the normal font and captions in the heavier one; swapping the
    // two shifts the expected widths by a few pixels.
    QFontMetrics objNormal{QFont()};
    QFontMetrics objBold{BoldFont()};
    int S = QFontMetrics(QFont()).height();
    int P = 2;
    // Distance from one port row to the next: one text height plus one spacing, so 18 for a font
    // 16 pixels high.
    int step() const { return S + P; }
    static QFont BoldFont()
    {
        QFont objFont;
        objFont.setWeight(75);
        return objFont;
    }
    // Captions use the bounding rectangle, whereas widest() sums advances for labels. The two can
    // differ by a pixel or more for the same text, so each must stay with the kind of text it is
    // used for here.
    QRect caption(const QString &strText) const { return objBold.boundingRect(strText); }
    // Returns 0 for an empty list, so a side without labels adds no text width.
    int widest(const QStringList &objLabels) const
    {
        int nWidest = 0;
        for (const QString &strLabel : objLabels)
            nWidest = std::max(nWidest, objNormal.horizontalAdvance(strLabel));
        return nWidest;
    }
};

// Renders one node with the scene's painter at a magnification, the node's
// origin at (20, 20) node units from the image's corner.
QImage RenderNode(SceneFixture &f, NodeId nId, double fScale)
{
    // The image is sized from the measured node, so the geometry must already know the node;
    // SceneFixture's add() comes before every call.
    const QSize objSize = f.pScene->getNodeGeometry().nodeSize(nId);
    // 40 extra units leave a 20-unit border on each side for what is drawn outside the body, such
    // as port dots and the grip. A node 24 wide at magnification 20 gives an image (24 + 40) × 20
    // = 1280 pixels wide.
    QImage objImage(int((objSize.width() + 40) * fScale), int((objSize.height() + 40) * fScale), QImage::Format_ARGB32);
    objImage.fill(Qt::white);
    QPainter objPainter(&objImage);
    // Scaling comes before translating, so the shift of 20 is in node units: at magnification 20
    // the node's origin lands on pixel 400. In the other order it would land on pixel 20 and
    // PixelAt() would read the wrong places.
    objPainter.scale(fScale, fScale);
    objPainter.translate(20, 20);
    f.pScene->getNodePainter().paintNode(&objPainter, *f.item(nId));
    return objImage;
}

// Applies the same transform as RenderNode(), so both must be given the same magnification. Node
// point (-4, 10) at 20 becomes pixel (320, 600). Points further than 20 units outside the node
// fall off the image.
QColor PixelAt(const QImage &objImage, QPointF objNodePoint, double fScale)
{
    const QPointF objPixel = (objNodePoint + QPointF(20, 20)) * fScale;
    return objImage.pixelColor(int(objPixel.x()), int(objPixel.y()));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test that needs a scene builds its own SceneFixture, so nodes never carry over;
// the styles in StyleSet are static and do, which is why cleanup() exists.
class TestNodeGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sizeFollowsPortsLabelsCaptionAndWidget_data();
    void sizeFollowsPortsLabelsCaptionAndWidget();
    void portsAndLabelsSitAtTheEdges_data();
    void portsAndLabelsSitAtTheEdges();
    void portHitTestIsStrictAndPrefersLowerIndex_data();
    void portHitTestIsStrictAndPrefersLowerIndex();
    void widgetIsPlacedBetweenThePortColumns();
    void gripAndOuterRectFollowTheSize();
    void updatedNodeIsMeasuredAgain();

    void portScaleFollowsTheLooseEnd_data();
    void portScaleFollowsTheLooseEnd();
    void portDotsHaveTheirRadii_data();
    void portDotsHaveTheirRadii();
    void pendingConnectionScalesOnlyTheSideItLacks_data();
    void pendingConnectionScalesOnlyTheSideItLacks();
    void outlineShowsSelectionAndHover_data();
    void outlineShowsSelectionAndHover();
    void gripIsDrawnOnlyOnResizableNodes_data();
    void gripIsDrawnOnlyOnResizableNodes();

    void connectionLineShowsHaloAndColours_data();
    void connectionLineShowsHaloAndColours();
    void controlPointsFollowTheEnds_data();
    void controlPointsFollowTheEnds();
    void hitBandIsTenWide_data();
    void hitBandIsTenWide();
    void requiredPortNamesTheMissingSide_data();
    void requiredPortNamesTheMissingSide();
};

void TestNodeGeometry::initTestCase()
{
    // The tables below have this diameter worked into their numbers: the hit tolerance of 16 and
    // the dot radii 4.8 and 3.2. A failure here stops the whole run, instead of letting those
    // tests fail one by one with misleading values.
    QCOMPARE(StyleSet::node().connectionPointDiameter(), 8.0f);
}

void TestNodeGeometry::cleanup()
{
    // Three tests replace the connection style. Resetting it here rather than at their end matters
    // because a failing QCOMPARE returns at once, while cleanup() still runs after every data row.
    StyleSet::replaceConnection(ConnectionStyle());
}

void TestNodeGeometry::sizeFollowsPortsLabelsCaptionAndWidget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("expected");
    const Metrics m;
    // Caption hidden, no ports, no widget: only the margins and spacing.
    QTest::newRow("empty node") << "Bare" << QSize(24, 6);
    // Caption hidden: two rows and the two 10-pixel margins of unlabelled sides.
    QTest::newRow("hidden caption") << "Hidden" << QSize(24, 2 * m.step() + 3 * m.P);
    {
        const QRect c = m.caption("Tall");
        // The labelled side takes its widest label plus one text height, the unlabelled side a
        // flat 10, and the spacing is added twice. With a text height of 16 and a widest label of
        // 40 that is 40 + 4 + 16 + 10 = 70. The caption's own width plus two spacings wins if it
        // is larger.
        const int w = m.widest({"first", "second", "third"}) + 2 * m.P + m.S + 10;
        QTest::newRow("three labelled inputs, one bare output")
            << "Tall" << QSize(std::max(w, c.width() + 2 * m.P), c.height() + 3 * m.step() + 3 * m.P);
    }
    {
        const QString strCaption = "A caption far wider than any of its ports";
        const QRect c = m.caption(strCaption);
        // Here the caption decides the width, and the height holds a single port row.
        QTest::newRow("long caption widens") << "Long" << QSize(c.width() + 2 * m.P, c.height() + m.step() + 3 * m.P);
    }
    {
        // The caption is fetched by message number, so the expectation follows the table's current
        // text.
        const QRect c = m.caption(GetMsgText(288));
        // The widget is 60 by 40. Its width is added between the port columns, but its height
        // replaces that of the rows, which are lower, so 40 stands where the other cases have a
        // multiple of step().
        const int w = m.widest({"in"}) + 2 * m.P + m.S + 10 + 60;
        QTest::newRow("widget taller than the rows sets the height, adds its width")
            << "Panel" << QSize(std::max(w, c.width() + 2 * m.P), c.height() + 40 + 3 * m.P);
    }
}

void TestNodeGeometry::sizeFollowsPortsLabelsCaptionAndWidget()
{
    QFETCH(QString, kind);
    QFETCH(QSize, expected);
    SceneFixture f;
    const NodeId nId = f.add(kind);
    QCOMPARE(f.pScene->getNodeGeometry().nodeSize(nId), expected);
    // The model must report the same size as the geometry. A size that was never stored would
    // convert to an invalid QSize and fail here.
    QCOMPARE(f.pModel->nodeData(nId, NodeRole::Size).toSize(), expected);
}

void TestNodeGeometry::portsAndLabelsSitAtTheEdges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("captionHeight");
    const Metrics m;
    QTest::newRow("caption hidden: first row starts at the spacing") << "Hidden" << int(PortType::In) << 0 << "" << 0.0;
    // Hidden captions contribute a height of 0, so these rows test the row arithmetic by itself.
    QTest::newRow("second hidden-caption row") << "Hidden" << int(PortType::In) << 1 << "" << 0.0;
    QTest::newRow("labelled input") << "Tall" << int(PortType::In) << 2 << "third" << double(m.caption("Tall").height());
    QTest::newRow("labelled output") << "Add" << int(PortType::Out) << 0 << "sum"
                                     << double(m.caption(GetMsgText(350)).height());
}

void TestNodeGeometry::portsAndLabelsSitAtTheEdges()
{
    QFETCH(QString, kind);
    QFETCH(int, side);
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(double, captionHeight);
    const Metrics m;
    SceneFixture f;
    const NodeId nId = f.add(kind);
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    const PortType enSide = PortType(side);
    const int W = g.nodeSize(nId).width();

    const QPointF objCentre = g.portPoint(nId, enSide, PortIndex(index));
    // The centre lies half a step into its row. With a text height and a caption height of 16,
    // input 2 sits at 2 + 16 + 2 × 18 + 9 = 63.
    QCOMPARE(objCentre.y(), m.P + captionHeight + index * m.step() + m.step() * 0.5);
    QCOMPARE(objCentre.x(), enSide == PortType::In ? 0.0 : double(W));

    const QRect objBox = m.objNormal.boundingRect(label);
    const QPointF objLabel = g.portLabelPoint(nId, enSide, PortIndex(index));
    // The label point is a quarter of the text's height below the port's centre, not level with
    // it.
    QCOMPARE(objLabel.y(), objCentre.y() + objBox.height() * 0.25);
    if (enSide == PortType::In) {
        // The halving is an integer division, so a text height of 17 gives 8 and not 8.5; the
        // conversion to double must stay outside it.
        QCOMPARE(objLabel.x(), double(m.S / 2));
    } else {
        // The label's end lies 2 pixels further in than an input label's start.
        QCOMPARE(W - (objLabel.x() + objBox.width()), double(m.S / 2) + 2.0);
    }
    // Asking for a port of no kind yields the origin rather than an error.
    QCOMPARE(g.portPoint(nId, PortType::None, 0), QPointF());
}

void TestNodeGeometry::portHitTestIsStrictAndPrefersLowerIndex_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("fromPort");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("expected");
    // Both the expected and the actual index are converted to int, so the invalid index compares
    // equal in either place.
    const int nInvalid = int(InvalidPortIndex);
    // Tolerance: twice the dot diameter 8 = 16; the rows are S + 2 apart.
    QTest::newRow("on the centre") << int(PortType::In) << 1 << QPointF(0, 0) << 1;
    QTest::newRow("just inside the tolerance") << int(PortType::In) << 0 << QPointF(-15.99, 0) << 0;
    // Together with the row before, this pins the comparison as strictly less than: 15.99 hits, 16
    // does not.
    QTest::newRow("exactly at the tolerance") << int(PortType::In) << 0 << QPointF(-16, 0) << nInvalid;
    // The last port is used because a point 16 below any other port would be close to the next
    // one.
    QTest::newRow("below the last port at the tolerance") << int(PortType::In) << 2 << QPointF(0, 16) << nInvalid;
    // Port 1 is step() - 8 away. With rows 18 apart that is 10, so both ports are within 16 and
    // index 0 must be returned.
    QTest::newRow("between two rows: the lower index") << int(PortType::In) << 0 << QPointF(0, 8.0) << 0;
    QTest::newRow("outputs on the right") << int(PortType::Out) << 0 << QPointF(3, 3) << 0;
    // The -1 is a marker for the test function: it takes the position of input 0 but asks for an
    // output. This works because the node is wider than the tolerance, so its outputs on the right
    // edge are out of reach.
    QTest::newRow("an input point is no output") << int(PortType::Out) << -1 << QPointF(0, 0) << nInvalid;
    QTest::newRow("no kind") << int(PortType::None) << 0 << QPointF(0, 0) << nInvalid;
}

void TestNodeGeometry::portHitTestIsStrictAndPrefersLowerIndex()
{
    QFETCH(int, side);
    QFETCH(int, fromPort);
    QFETCH(QPointF, offset);
    QFETCH(int, expected);
    SceneFixture f;
    const NodeId nId = f.add("Tall");
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    const PortType enSide = PortType(side);
    const QPointF objBase = fromPort < 0 ? g.portPoint(nId, PortType::In, 0)
                                         : g.portPoint(nId, enSide == PortType::None ? PortType::In : enSide, PortIndex(fromPort));
    QCOMPARE(int(g.portAt(nId, enSide, objBase + offset)), expected);
}

void TestNodeGeometry::widgetIsPlacedBetweenThePortColumns()
{
    const Metrics m;
    SceneFixture f;
    const NodeId nId = f.add("Panel");
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    const QSize objSize = g.nodeSize(nId);
    const int nCaption = m.caption(GetMsgText(288)).height();
    // The widget starts right of the input column and is centred between the caption's bottom and
    // the node's bottom. With a caption 16 high the node is 16 + 40 + 6 = 62 high, so y is (16 +
    // 62 - 40) / 2 = 19, which is 3 below the caption.
    QCOMPARE(g.widgetPoint(nId), QPointF(m.widest({"in"}) + m.P + m.S, (nCaption + objSize.height() - 40) * 0.5));
    // The embedded proxy must really have been moved there, not just have the point computed for
    // it.
    QCOMPARE(f.item(nId)->proxyWidget()->pos(), g.widgetPoint(nId));
    // A node without a widget reports the origin.
    QCOMPARE(g.widgetPoint(f.add("Tall")), QPointF());

    // An expanding widget is held at least as tall as the node below its caption.
    const NodeId nWide = f.add("Wide");
    // The node was 120 + 3 × 2 below its caption when the widget was embedded.
    QCOMPARE(int(f.item(nWide)->proxyWidget()->minimumHeight()), 120 + 3 * 2);
    // A minimum height on the proxy does not by itself prove that the widget grew, so the widget's
    // actual height is checked as well.
    QCOMPARE(f.node(nWide)->widget()->height(), 120 + 3 * 2);
}

void TestNodeGeometry::gripAndOuterRectFollowTheSize()
{
    SceneFixture f;
    const NodeId nId = f.add("Tall");
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    const QSize objSize = g.nodeSize(nId);
    // The grip starts 2 inside the corner and reaches 5 beyond it. On a node 100 wide it spans 98
    // to 105, which is exactly where the outer rectangle ends.
    QCOMPARE(g.resizeGripRect(nId), QRect(objSize.width() - 2, objSize.height() - 2, 7, 7));
    QCOMPARE(g.outerRect(nId), QRectF(-5, -5, objSize.width() + 10, objSize.height() + 10));
    // The item must claim the whole outer rectangle, since the scene does not expect painting or
    // mouse hits outside an item's bounding rectangle.
    QCOMPARE(f.item(nId)->boundingRect(), g.outerRect(nId));
    QTransform objTransform;
    objTransform.translate(100, 50);
    // The transform is a plain shift, so the scene position is the local one moved by the same
    // amount.
    QCOMPARE(g.portPointInScene(nId, PortType::Out, 0, objTransform), g.portPoint(nId, PortType::Out, 0) + QPointF(100, 50));
}

// A node is measured again at every update (a new value, a widget that
// changed); only a change of size moves its outline in the scene.
void TestNodeGeometry::updatedNodeIsMeasuredAgain()
{
    SceneFixture f;
    const NodeId nId = f.add("Panel", QPointF(10, 10));
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    NodeGraphicsObject *pItem = f.item(nId);
    const QSize objBefore = g.nodeSize(nId);
    // Nothing has changed at this point, so measuring again must give the same size; an update
    // that added to the old size would show up here.
    f.pScene->onNodeUpdated(nId);
    QCOMPARE(g.nodeSize(nId), objBefore);
    QCOMPARE(pItem->boundingRect(), g.outerRect(nId));

    QWidget *pWidget = f.node(nId)->widget();
    // The probe is 40 by 30 past the old corner: beyond the outer margin of 5, yet inside the node
    // once it has grown by 80 by 60. It is mapped to the scene before the growth.
    const QPointF objGrown = pItem->mapToScene(QPointF(objBefore.width() + 40, objBefore.height() + 30));
    QVERIFY(!f.pScene->items(objGrown).contains(pItem));
    pWidget->resize(pWidget->width() + 80, pWidget->height() + 60);
    f.pScene->onNodeUpdated(nId);
    // The full growth reaches the node because its widget, not its caption or its rows, decides
    // both dimensions.
    QCOMPARE(g.nodeSize(nId), objBefore + QSize(80, 60));
    QCOMPARE(pItem->boundingRect(), g.outerRect(nId));
    // Looks the item up through the scene instead of asking the item itself. A QGraphicsItem has
    // to announce a geometry change before it happens, otherwise the scene may keep searching at
    // the old outline.
    QVERIFY(f.pScene->items(objGrown).contains(pItem));
}

void TestNodeGeometry::portScaleFollowsTheLooseEnd_data()
{
    QTest::addColumn<bool>("possible");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("scale");
    // Compatible ports swell as the loose end comes near. These rows fit 2 - distance / 40, so 20
    // away gives 1.5, and the effect ends at 40.
    QTest::newRow("compatible, 20 away") << true << 20.0 << 1.5;
    QTest::newRow("compatible, on the port") << true << 0.0 << 2.0;
    QTest::newRow("compatible, at 40") << true << 40.0 << 1.0;
    // Incompatible ports shrink instead, following distance / 80: 60 away gives 0.75, and on the
    // port itself the dot vanishes.
    QTest::newRow("incompatible, 60 away") << false << 60.0 << 0.75;
    QTest::newRow("incompatible, on the port") << false << 0.0 << 0.0;
    QTest::newRow("incompatible, at 80") << false << 80.0 << 1.0;
}

void TestNodeGeometry::portScaleFollowsTheLooseEnd()
{
    QFETCH(bool, possible);
    QFETCH(double, distance);
    QFETCH(double, scale);
    QCOMPARE(DefaultNodePainter::portScale(possible, distance), scale);
}

void TestNodeGeometry::portDotsHaveTheirRadii_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("inside");
    QTest::addColumn<double>("outside");
    QTest::addColumn<bool>("filledColour");
    // Idle dot radius 8 × 0.6 = 4.8 (its outline reaches 0.5 further);
    // inner dot of a connected port 8 × 0.4 = 3.2 (outlined in its own colour).
    QTest::newRow("idle dot") << false << 4.0 << 5.6 << false;
    // 3.9 is outside the inner dot but still within the outer one of 4.8, so the colour that must
    // differ there is that of the outer dot, not the background.
    QTest::newRow("inner dot of a connected port") << true << 3.0 << 3.9 << true;
}

void TestNodeGeometry::portDotsHaveTheirRadii()
{
    QFETCH(bool, connected);
    QFETCH(double, inside);
    QFETCH(double, outside);
    QFETCH(bool, filledColour);
    QCOMPARE(DefaultNodePainter::portDotRadius(8.0, 1.0), 4.8);
    QCOMPARE(DefaultNodePainter::innerDotRadius(8.0), 3.2);
    // One colour for all dots would hide the inner dot.
    StyleSet::replaceConnection(ConnectionStyle(R"({"ConnectionStyle": {"UseDataDefinedColors": false}})"));
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(300, 0));
    // The link has to exist before rendering, as it is what makes the painter draw the inner dot.
    if (connected)
        f.link(nSrc, 0, nSink, 0);
    // At this magnification 0.1 node units are 2 pixels, so the samples stay clear of the blended
    // pixels along an edge.
    const double fScale = 20.0;
    const QImage objImage = RenderNode(f, nSink, fScale);
    const QPointF objCentre = f.pScene->getNodeGeometry().portPoint(nSink, PortType::In, 0);
    const NodeStyle &s = StyleSet::node();
    // The two rows expect different style colours, because the inner dot has a colour of its own.
    const QColor objExpected = filledColour ? s.filledConnectionPointColor() : s.connectionPointColor();
    // Leftwards from the centre, off the body's outline.
    QCOMPARE(PixelAt(objImage, objCentre - QPointF(inside, 0), fScale).name(), objExpected.name());
    // name() leaves out the alpha value, so the comparison is on red, green and blue alone.
    QVERIFY(PixelAt(objImage, objCentre - QPointF(outside, 0), fScale).name() != objExpected.name());
}

void TestNodeGeometry::pendingConnectionScalesOnlyTheSideItLacks_data()
{
    QTest::addColumn<QString>("sinkKind");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("expectedRadius");
    // The loose end lies left of the sink's input, `distance` away.
    QTest::newRow("compatible input, 20 away: 1.5") << "Sink" << int(PortType::In) << 20.0 << 4.8 * 1.5;
    QTest::newRow("incompatible input, 60 away: 0.75") << "BoolSink" << int(PortType::In) << 60.0 << 4.8 * 0.75;
    // The pending connection already has its output and lacks an input, so an output must keep
    // scale 1.0 however near the loose end is.
    QTest::newRow("an output while an input is lacked: 1.0") << "Add" << int(PortType::Out) << 20.0 << 4.8;
}

void TestNodeGeometry::pendingConnectionScalesOnlyTheSideItLacks()
{
    QFETCH(QString, sinkKind);
    QFETCH(int, side);
    QFETCH(double, distance);
    QFETCH(double, expectedRadius);
    StyleSet::replaceConnection(ConnectionStyle(R"({"ConnectionStyle": {"UseDataDefinedColors": false}})"));
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add(sinkKind, QPointF(300, 0));
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    // The order is output node, output port, input node, input port. Leaving the last two invalid
    // makes the input side the loose end.
    ConnectionGraphicsObject *pPending = f.pScene->beginPendingConnection({nSrc, 0, InvalidNodeId, InvalidPortIndex});
    const QPointF objInCentreScene = f.item(nSink)->mapToScene(g.portPoint(nSink, PortType::In, 0));
    // The end point is kept in the connection's own coordinates, hence the way through the scene
    // from the sink's port back into the connection.
    pPending->setEndPoint(PortType::In, pPending->mapFromScene(objInCentreScene - QPointF(distance, 0)));
    // The painter scales ports only for a connection noted on the node, so this must come before
    // rendering.
    f.item(nSink)->setHoveringConnection(pPending);

    const double fScale = 20.0;
    const QImage objImage = RenderNode(f, nSink, fScale);
    const QColor objDot = StyleSet::node().connectionPointColor();
    const QPointF objCentre = g.portPoint(nSink, PortType(side), 0);
    // Sample along the port's outward direction, away from the body.
    const QPointF objOut = PortType(side) == PortType::In ? QPointF(-1, 0) : QPointF(1, 0);
    // The dot's outline covers half a pixel on each side of the radius.
    QCOMPARE(PixelAt(objImage, objCentre + objOut * (expectedRadius - 0.8), fScale).name(), objDot.name());
    const QColor objBeyond = PixelAt(objImage, objCentre + objOut * (expectedRadius + 0.8), fScale);
    // Ruling out the boundary colour too makes sure the second sample is past the dot's outline
    // and not on it.
    QVERIFY(objBeyond.name() != objDot.name() && objBeyond.name() != StyleSet::node().normalBoundaryColor().name());
    // The reference is spent by the paint.
    QVERIFY(!f.item(nSink)->nodeState().getHoveringConnection());
}

void TestNodeGeometry::outlineShowsSelectionAndHover_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("idle") << false << false;
    QTest::newRow("selected") << true << false;
    QTest::newRow("hovered") << false << true;
    QTest::newRow("selected and hovered") << true << true;
}

void TestNodeGeometry::outlineShowsSelectionAndHover()
{
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    SceneFixture f;
    const NodeId nId = f.add("Long");
    f.item(nId)->setSelected(selected);
    f.item(nId)->nodeState().setHovered(hovered);
    const double fScale = 20.0;
    const QImage objImage = RenderNode(f, nId, fScale);
    const NodeStyle &s = StyleSet::node();
    const QColor objLine = selected ? s.selectedBoundaryColor() : s.normalBoundaryColor();
    const double fTop = 0.0;
    // The middle of the top edge is far from the corners and from the port dots on the left and
    // right edges.
    const double fMiddle = f.pScene->getNodeGeometry().nodeSize(nId).width() / 2.0;
    // Pen 1.0 reaches 0.5 outside the top edge; the hovered pen 1.5 reaches 0.75.
    QCOMPARE(PixelAt(objImage, QPointF(fMiddle, fTop - 0.4), fScale).name(), objLine.name());
    // Comparing the result with the flag tests both directions: the hovered line must reach this
    // point and the normal one must not. In the last row the colour comes from the selection and
    // the width from the hover.
    QCOMPARE(PixelAt(objImage, QPointF(fMiddle, fTop - 0.65), fScale).name() == objLine.name(), hovered);
}

void TestNodeGeometry::gripIsDrawnOnlyOnResizableNodes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("grip");
    QTest::newRow("resizable with a widget") << "Panel" << true;
    QTest::newRow("widget, not resizable") << "Fixed" << false;
}

void TestNodeGeometry::gripIsDrawnOnlyOnResizableNodes()
{
    QFETCH(QString, kind);
    QFETCH(bool, grip);
    SceneFixture f;
    const NodeId nId = f.add(kind);
    const double fScale = 10.0;
    const QImage objImage = RenderNode(f, nId, fScale);
    const QRect objGrip = f.pScene->getNodeGeometry().resizeGripRect(nId);
    // The grip's centre is 1.5 beyond the node's corner, and 1.5 more puts the probe at 3 beyond
    // it. That is clear of the body and its outline, so gray there can only come from the grip.
    const QPointF objInside = QRectF(objGrip).center() + QPointF(1.5, 1.5);
    QCOMPARE(PixelAt(objImage, objInside, fScale) == QColor(Qt::gray), grip);
}

void TestNodeGeometry::connectionLineShowsHaloAndColours_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("dataColours");
    QTest::newRow("plain, one colour") << false << false << false;
    QTest::newRow("hovered") << true << false << false;
    QTest::newRow("selected") << false << true << false;
    QTest::newRow("data colour") << false << false << true;
    QTest::newRow("data colour, selected") << false << true << true;
}

void TestNodeGeometry::connectionLineShowsHaloAndColours()
{
    QFETCH(bool, hovered);
    QFETCH(bool, selected);
    QFETCH(bool, dataColours);
    if (!dataColours)
        StyleSet::replaceConnection(ConnectionStyle(R"({"ConnectionStyle": {"UseDataDefinedColors": false}})"));
    SceneFixture f;
    const NodeId nSrc = f.add("Src2", QPointF(0, 0));
    const NodeId nSink = f.add("Hidden", QPointF(300, 0));
    // Output 0 of a captioned node and input 0 of a caption-less one are at
    // different heights; output 1 sits lower. Find a pair on one line.
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    const double fOutY = g.portPoint(nSrc, PortType::Out, 0).y();
    // Moves the sink so that its input is level with the output, which makes the connection a
    // straight horizontal line. With the output at 27 and the input 11 below its node's top, the
    // node goes to 16. The position goes through the model, as a user's move would be stored.
    f.pModel->setNodeData(nSink, NodeRole::Position, QPointF(300, fOutY - g.portPoint(nSink, PortType::In, 0).y()));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    ConnectionGraphicsObject *pConnection = f.pScene->findConnectionItem(objId);
    pConnection->setSelected(selected);
    pConnection->getConnectionState().setHovered(hovered);
    // Guards the setup: on a sloped curve the samples above and below the line would mean nothing.
    QCOMPARE(pConnection->getEndPoint(PortType::Out).y(), pConnection->getEndPoint(PortType::In).y());

    QImage objImage(400, 200, QImage::Format_ARGB32);
    objImage.fill(Qt::white);
    {
        // The block ends the painter before any pixel is read.
        QPainter objPainter(&objImage);
        objPainter.translate(20, 50);
        QStyleOptionGraphicsItem objOption;
        // Filled in by hand, since no view is involved that would do it.
        objOption.exposedRect = pConnection->boundingRect();
        pConnection->paint(&objPainter, &objOption);
    }
    const ConnectionStyle &s = StyleSet::connection();
    // In data colours a selected line keeps its type's colour at half the brightness, while with
    // one colour the style supplies a separate selected colour.
    const QColor objLine = dataColours ? (selected ? ConnectionStyle::colorForType("decimal").darker(200)
                                                   : ConnectionStyle::colorForType("decimal"))
                                       : (selected ? s.selectedColor() : s.normalColor());
    // The shift repeats the painter's translation above; change both together.
    const QPointF objMiddle = (pConnection->getEndPoint(PortType::Out) + pConnection->getEndPoint(PortType::In)) / 2.0
        + QPointF(20, 50);
    QCOMPARE(objImage.pixelColor(objMiddle.toPoint()).name(), objLine.name());
    // Line width 3, halo twice that: 2.5 off the line is halo or nothing.
    const QColor objEdge = objImage.pixelColor((objMiddle + QPointF(0, 2.5)).toPoint());
    // Selection takes precedence over hover, and without either the white background must show
    // through.
    const QColor objHalo = selected ? s.selectedHaloColor() : hovered ? s.hoveredColor() : QColor(Qt::white);
    QCOMPARE(objEdge.name(), objHalo.name());
}

void TestNodeGeometry::controlPointsFollowTheEnds_data()
{
    QTest::addColumn<QPointF>("out");
    QTest::addColumn<QPointF>("in");
    QTest::addColumn<QPointF>("c1");
    QTest::addColumn<QPointF>("c2");
    // Each control point is moved horizontally from its end by half the distance of 100, the
    // output's to the right and the input's to the left.
    QTest::newRow("input to the right: half the distance") << QPointF(0, 0) << QPointF(100, 50) << QPointF(50, 0)
                                                          << QPointF(50, 50);
    // Half of 600 would be 300, but the shift stops at 100.
    QTest::newRow("far to the right: at most 100") << QPointF(0, 0) << QPointF(600, 0) << QPointF(100, 0)
                                                  << QPointF(500, 0);
    // With the input behind, the full horizontal distance of 100 is used and a vertical shift is
    // added: the height difference of 50 plus 20 gives 70. The output's point becomes (100 + 100,
    // 0 + 70) and the input's (0 - 100, 50 - 70).
    QTest::newRow("input behind, below") << QPointF(100, 0) << QPointF(0, 50) << QPointF(200, 70) << QPointF(-100, -20);
    // The distances are 500 across and -500 + 20 = -480 up; both are capped at 200, and the sign
    // keeps the bulge pointing upwards.
    QTest::newRow("input behind, far above: bulge capped") << QPointF(100, 0) << QPointF(-400, -500)
                                                         << QPointF(300, -200) << QPointF(-600, -300);
    // With no distance at all the extra 20 still separates the control points, so the curve does
    // not collapse into a point.
    QTest::newRow("both ends together") << QPointF(10, 10) << QPointF(10, 10) << QPointF(10, 30) << QPointF(10, -10);
}

void TestNodeGeometry::controlPointsFollowTheEnds()
{
    QFETCH(QPointF, out);
    QFETCH(QPointF, in);
    QFETCH(QPointF, c1);
    QFETCH(QPointF, c2);
    const QPair<QPointF, QPointF> objControl = controlPoints(out, in);
    QCOMPARE(objControl.first, c1);
    QCOMPARE(objControl.second, c2);
    const QRectF objBounds = connectionBoundingRect(out, in, 10.0);
    // Both rectangles need normalizing because an input behind the output gives a negative width,
    // and united() expects proper rectangles.
    const QRectF objSpan = QRectF(out, in).normalized().united(QRectF(c1, c2).normalized());
    // The margin is not even: 10 on the left and top, 20 on the right and bottom. For ends (0, 0)
    // and (100, 50) the result is 130 by 80, starting at (-10, -10).
    QCOMPARE(objBounds, objSpan.adjusted(-10, -10, 20, 20));
}

void TestNodeGeometry::hitBandIsTenWide_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");
    // A straight horizontal connection from (0, 0) to (200, 0).
    QTest::newRow("on the line") << QPointF(100, 0) << true;
    // The band reaches 5 to each side of the line, so 4 is inside and 6 is outside.
    QTest::newRow("4 above") << QPointF(100, -4) << true;
    QTest::newRow("6 below") << QPointF(100, 6) << false;
    QTest::newRow("far off") << QPointF(100, 40) << false;
}

void TestNodeGeometry::hitBandIsTenWide()
{
    QFETCH(QPointF, point);
    QFETCH(bool, hit);
    // For these ends both control points fall on (100, 0), so the curve is the straight line the
    // rows assume.
    QCOMPARE(buildHitShape(QPointF(0, 0), QPointF(200, 0)).contains(point), hit);
}

void TestNodeGeometry::requiredPortNamesTheMissingSide_data()
{
    QTest::addColumn<ConnectionId>("id");
    QTest::addColumn<int>("required");
    // The braces list output node, output port, input node, input port; a connection with both
    // ends attached needs no port.
    QTest::newRow("complete") << ConnectionId{1, 0, 2, 0} << int(PortType::None);
    QTest::newRow("loose input end") << ConnectionId{1, 0, InvalidNodeId, InvalidPortIndex} << int(PortType::In);
    QTest::newRow("loose output end") << ConnectionId{InvalidNodeId, InvalidPortIndex, 2, 1} << int(PortType::Out);
}

void TestNodeGeometry::requiredPortNamesTheMissingSide()
{
    QFETCH(ConnectionId, id);
    QFETCH(int, required);
    QCOMPARE(int(getRequiredPort(id)), required);
}

// Creates the application before any slot runs, which the fonts and widgets above depend on. The
// moc output is included after it because a class with Q_OBJECT defined in a source file needs its
// generated code in the same unit.
QTEST_MAIN(TestNodeGeometry)
#include "tst_nodegeometry.moc"
