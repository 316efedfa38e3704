/*
 * Shows one connection and handles dragging its loose end. The end points are kept in item
 * coordinates and are read by the bounding rectangle, the hit shape and the painting alike, so
 * each change to them is preceded by prepareGeometryChange(). Attached ends are computed from node
 * items and the scene's node geometry, while a loose end follows mouse moves. On release, the node
 * under the cursor gets the chance to take the connection; otherwise the scene discards the
 * pending one.
 */
#include "nodes/connectiongraphicsobject.h"

#include "nodes/abstractgraphmodel.h"
#include "nodes/abstractnodegeometry.h"
#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongeometry.h"
#include "nodes/nodedatatype.h"
#include "nodes/nodegraphicsobject.h"
#include "nodes/nodeportinteraction.h"
#include "nodes/styleset.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace QtNodes {

namespace {

QString PortTypeId(const AbstractGraphModel &objModel, NodeId nNodeId, PortType enPortType, PortIndex nIndex)
{
    const QVariant objType = objModel.portData(nNodeId, enPortType, nIndex, PortRole::DataType);
    // A port whose data type is not a NodeDataType yields an empty id, so two such ports count as
    // the same type when the line is coloured.
    return objType.canConvert<NodeDataType>() ? objType.value<NodeDataType>().id : QString();
}

} // namespace

ConnectionGraphicsObject::ConnectionGraphicsObject(BasicGraphicsScene &objScene, const ConnectionId &objId)
    : m_objId(objId)
    , m_objScene(objScene)
    , m_objGraphModel(objScene.getGraphModel())
    , m_objState(*this)
{
    // The item joins the scene before its end points are set, and joining makes it visible to the
    // scene's lookups from here on.
    objScene.addItem(this);
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    // Places connections behind items at the default depth of 0.
    setZValue(-1.0);
    initEndPoints();
}

ConnectionGraphicsObject::~ConnectionGraphicsObject() = default;

void ConnectionGraphicsObject::initEndPoints()
{
    const PortType enRequired = getRequiredPort(m_objId);
    if (enRequired != PortType::None) {
        const PortType enAttached = enRequired == PortType::In ? PortType::Out : PortType::In;
        const NodeId nNodeId = enAttached == PortType::Out ? m_objId.outNodeId : m_objId.inNodeId;
        const PortIndex nIndex = enAttached == PortType::Out ? m_objId.outPortIndex : m_objId.inPortIndex;
        // The position is set before updateEndPoints(), which maps scene points into this item.
        // For a port at scene (300,120) the item moves there, so the attached end maps to (0,0),
        // where the loose end also starts. The dragged line therefore begins with no length.
        if (NodeGraphicsObject *pNode = m_objScene.findNodeItem(nNodeId))
            setPos(m_objScene.getNodeGeometry().portPointInScene(nNodeId, enAttached, nIndex, pNode->sceneTransform()));
    }
    updateEndPoints();
}

QPointF ConnectionGraphicsObject::getEndPoint(PortType enPortType) const
{
    return enPortType == PortType::Out ? m_objOut : m_objIn;
}

void ConnectionGraphicsObject::setEndPoint(PortType enPortType, QPointF objPoint)
{
    // Has to run before the ends change, because boundingRect() is computed from them and the
    // scene needs to know the area being left.
    prepareGeometryChange();
    if (enPortType == PortType::Out)
        m_objOut = objPoint;
    else
        m_objIn = objPoint;
}

void ConnectionGraphicsObject::updateEndPoints()
{
    const AbstractNodeGeometry &objGeometry = m_objScene.getNodeGeometry();
    auto place = [&](PortType enSide, NodeId nNodeId, PortIndex nIndex, QPointF &objEnd) {
        // A side with no node, or whose node has no item, keeps its last point. This is how a
        // loose end stays where the mouse put it when the attached end is refreshed.
        if (nNodeId == InvalidNodeId)
            return;
        NodeGraphicsObject *pNode = m_objScene.findNodeItem(nNodeId);
        if (!pNode)
            return;
        // The geometry answers in scene coordinates, while the ends are stored in this item's own.
        objEnd = mapFromScene(objGeometry.portPointInScene(nNodeId, enSide, nIndex, pNode->sceneTransform()));
    };
    prepareGeometryChange();
    place(PortType::Out, m_objId.outNodeId, m_objId.outPortIndex, m_objOut);
    place(PortType::In, m_objId.inNodeId, m_objId.inPortIndex, m_objIn);
    update();
}

QRectF ConnectionGraphicsObject::boundingRect() const
{
    return connectionBoundingRect(m_objOut, m_objIn, StyleSet::connection().pointDiameter());
}

QPainterPath ConnectionGraphicsObject::shape() const
{
    return buildHitShape(m_objOut, m_objIn);
}

void ConnectionGraphicsObject::paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *)
{
    if (!scene())
        return;
    // Without the ItemUsesExtendedStyleOption flag, which is not set here, Qt passes the whole
    // bounding rectangle as the exposed one, so this clips to the item's bounds.
    pPainter->setClipRect(pOption->exposedRect);
    paintConnection(pPainter);
}

void ConnectionGraphicsObject::paintConnection(QPainter *pPainter) const
{
    const ConnectionStyle &objStyle = StyleSet::connection();
    const QPainterPath objCurve = buildCurvePath(m_objOut, m_objIn);

    // The halo is drawn first and twice as wide as the line, so it shows on both sides of the line
    // painted over it. Selection takes precedence over hovering.
    if (m_objState.hovered() || isSelected()) {
        QPen objPen;
        objPen.setWidth(int(objStyle.lineWidth() * 2));
        objPen.setColor(isSelected() ? objStyle.selectedHaloColor() : objStyle.hoveredColor());
        pPainter->setPen(objPen);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->drawPath(objCurve);
    }

    // A connection with a missing side takes the dashed branch, since paintConnectionLine() reads
    // the data type of the port at each end.
    if (getRequiredPort(m_objId) != PortType::None) {
        QPen objPen;
        objPen.setWidth(int(objStyle.constructionLineWidth()));
        objPen.setColor(objStyle.constructionColor());
        objPen.setStyle(Qt::DashLine);
        pPainter->setPen(objPen);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->drawPath(objCurve);
    } else {
        paintConnectionLine(pPainter);
    }

    // drawEllipse() takes radii, so the diameter is halved.
    const double fRadius = objStyle.pointDiameter() / 2.0;
    pPainter->setPen(objStyle.constructionColor());
    pPainter->setBrush(objStyle.constructionColor());
    pPainter->drawEllipse(m_objOut, fRadius, fRadius);
    pPainter->drawEllipse(m_objIn, fRadius, fRadius);
}

void ConnectionGraphicsObject::paintConnectionLine(QPainter *pPainter) const
{
    const ConnectionStyle &objStyle = StyleSet::connection();
    QColor objOutColor = objStyle.normalColor();
    QColor objInColor = objStyle.normalColor();
    QColor objSelectedColor = objStyle.selectedColor();
    bool bTwoColours = false;
    if (objStyle.useDataDefinedColors()) {
        const QString strOutType = PortTypeId(m_objGraphModel, m_objId.outNodeId, PortType::Out, m_objId.outPortIndex);
        const QString strInType = PortTypeId(m_objGraphModel, m_objId.inNodeId, PortType::In, m_objId.inPortIndex);
        bTwoColours = strOutType != strInType;
        objOutColor = ConnectionStyle::colorForType(strOutType);
        objInColor = ConnectionStyle::colorForType(strInType);
        // A factor of 200 halves the brightness. The out colour serves for the whole line, as this
        // value is used only when both types are equal.
        objSelectedColor = objOutColor.darker(200);
    }

    QPen objPen;
    objPen.setWidth(int(objStyle.lineWidth()));
    const QPainterPath objCurve = buildCurvePath(m_objOut, m_objIn);
    if (bTwoColours) {
        // A connection between ports of different data types: half in each
        // type's colour, with a mark in the middle.
        pPainter->setBrush(Qt::NoBrush);
        objPen.setColor(isSelected() ? objOutColor.darker(200) : objOutColor);
        pPainter->setPen(objPen);
        const int nSegments = 60;
        for (int i = 0; i < nSegments; ++i) {
            // Segments 0 to 29 use the out colour; the pen changes once at segment 30, and 30 to
            // 59 use the in colour.
            if (i == nSegments / 2) {
                objPen.setColor(isSelected() ? objInColor.darker(200) : objInColor);
                pPainter->setPen(objPen);
            }
            pPainter->drawLine(objCurve.pointAtPercent(double(i) / nSegments),
                               objCurve.pointAtPercent(double(i + 1) / nSegments));
        }
        const QPixmap objPixmap = QIcon(":convert.png").pixmap(QSize(22, 22));
        const QPointF objMiddle = objCurve.pointAtPercent(0.5);
        // Centres the mark by its actual size, which can be smaller than the one requested; a 22
        // by 22 pixmap is shifted by 11 each way.
        pPainter->drawPixmap(objMiddle - QPointF(objPixmap.width() / 2, objPixmap.height() / 2), objPixmap);
    } else {
        objPen.setColor(isSelected() ? objSelectedColor : objOutColor);
        pPainter->setPen(objPen);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->drawPath(objCurve);
    }
}

// Returns the topmost node item at the point, or null. Other items are skipped, including this
// connection, whose dragged end lies right under the cursor.
NodeGraphicsObject *ConnectionGraphicsObject::findNodeItemAt(QPointF objScenePos) const
{
    const QList<QGraphicsView *> objViews = m_objScene.views();
    // The scene needs a view's transform to place items that ignore transformations. The first
    // view is used, or the identity when there is none.
    const QTransform objTransform = objViews.isEmpty() ? QTransform() : objViews.first()->transform();
    for (QGraphicsItem *pItem :
         m_objScene.items(objScenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, objTransform)) {
        // The type check is what makes the static_cast valid, so no other item class may return
        // the same Type value.
        if (pItem->type() == NodeGraphicsObject::Type)
            return static_cast<NodeGraphicsObject *>(pItem);
    }
    return nullptr;
}

void ConnectionGraphicsObject::hoverEnterEvent(QGraphicsSceneHoverEvent *pEvent)
{
    m_objState.setHovered(true);
    update();
    emit m_objScene.connectionHovered(m_objId, pEvent->screenPos());
    pEvent->accept();
}

void ConnectionGraphicsObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *pEvent)
{
    m_objState.setHovered(false);
    update();
    emit m_objScene.connectionHoverLeft(m_objId);
    pEvent->accept();
}

void ConnectionGraphicsObject::mousePressEvent(QGraphicsSceneMouseEvent *pEvent)
{
    QGraphicsObject::mousePressEvent(pEvent);
}

// The base handler is not called, so the movable flag does not shift the whole item during a drag.
// For a complete connection no side is missing and both ends stay put.
void ConnectionGraphicsObject::mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent)
{
    prepareGeometryChange();
    if (NodeGraphicsObject *pNode = findNodeItemAt(pEvent->scenePos())) {
        pNode->setHoveringConnection(this);
        m_objState.setLastHoveredNode(pNode->nodeId());
    } else {
        // Away from nodes, the reset also repaints the node hovered last.
        m_objState.resetLastHoveredNode();
    }
    const PortType enRequired = getRequiredPort(m_objId);
    if (enRequired != PortType::None)
        setEndPoint(enRequired, pEvent->pos());
    update();
    pEvent->accept();
}

void ConnectionGraphicsObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent)
{
    QGraphicsObject::mouseReleaseEvent(pEvent);
    // A grab taken with grabMouse(), as for a pending connection, is not given up by releasing the
    // button, so it is ended here before the drop is handled.
    ungrabMouse();
    pEvent->accept();

    if (NodeGraphicsObject *pNode = findNodeItemAt(pEvent->scenePos())) {
        NodePortInteraction objInteraction(*pNode, *this, m_objScene);
        // After a successful attach the handler returns at once and touches no member of this
        // item.
        if (objInteraction.tryAttach())
            return;
    }
    // Reached when there is no node under the cursor or the attach fails. It does nothing if the
    // scene has no pending connection.
    m_objScene.discardPendingConnection();
}

} // namespace QtNodes
