/*
 * Shows one node of the graph in the scene and turns mouse input on it into edits. Size, ports and
 * painting come from the scene's geometry and painter, while position, flags and the embedded
 * widget come from the graph model. A press decides between detaching a connection, starting a new
 * one, resizing and moving; the following moves act on that, with node moves going through the
 * undo stack. When the item's scene position changes, itemChange brings the ends of its
 * connections along.
 */
#include "nodes/nodegraphicsobject.h"

#include "nodes/abstractgraphmodel.h"
#include "nodes/abstractnodegeometry.h"
#include "nodes/abstractnodepainter.h"
#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/movenodecommand.h"
#include "nodes/nodeportinteraction.h"
#include "nodes/nodestyle.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QJsonDocument>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QUndoStack>
#include <QWidget>

namespace QtNodes {

NodeGraphicsObject::NodeGraphicsObject(BasicGraphicsScene &objScene, NodeId nNodeId)
    : m_nNodeId(nNodeId)
    , m_objScene(objScene)
    , m_objGraphModel(objScene.getGraphModel())
    , m_objState(*this)
{
    objScene.addItem(this);

    // The style's opacity is meant for the node's own drawing; the embedded widget stays opaque.
    setFlag(QGraphicsItem::ItemDoesntPropagateOpacityToChildren, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    applyLockFlags();
    // The item is drawn from a cached picture, so a change of state shows only after update().
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);

    const NodeStyle objStyle(QJsonDocument::fromVariant(m_objGraphModel.nodeData(m_nNodeId, NodeRole::Style)).object());
    auto *pShadow = new QGraphicsDropShadowEffect;
    pShadow->setOffset(4, 4);
    pShadow->setBlurRadius(20);
    pShadow->setColor(objStyle.shadowColor());
    // The item takes ownership of the effect.
    setGraphicsEffect(pShadow);
    setOpacity(objStyle.opacity());

    setAcceptHoverEvents(true);
    setZValue(0);

    embedWidget();
    // Measured again because embedWidget may have raised the widget's minimum height after its own
    // last measurement.
    m_objScene.getNodeGeometry().updateSize(m_nNodeId);
    setPos(m_objGraphModel.nodeData(m_nNodeId, NodeRole::Position).toPointF());

    // The signal is sent for any node of the model, so the slot filters by id.
    connect(&m_objGraphModel, &AbstractGraphModel::nodeFlagsUpdated, this, &NodeGraphicsObject::onNodeFlagsUpdated);
}

NodeGraphicsObject::~NodeGraphicsObject()
{
    // Qt moves the focus of a dying child (the embedded widget) to this item
    // inside QGraphicsItem's destructor, after it has freed the item's cache;
    // the focus-in repaint then makes a cache nobody frees. Taken here, the
    // focus has nowhere to go.
    if (QGraphicsScene *pScene = scene()) {
        QGraphicsItem *pFocus = pScene->focusItem();
        if (pFocus == this || isAncestorOf(pFocus))
            pScene->setFocusItem(nullptr);
    }
    // An item replaced while its node lives (a model reset) hands the widget
    // back instead of destroying it, so the next item can show it again.
    if (m_pProxyWidget && m_pProxyWidget->widget() && m_objGraphModel.nodeExists(m_nNodeId)) {
        QWidget *pWidget = m_pProxyWidget->widget();
        // A proxy deletes the widget it still holds when it is destroyed, and it is destroyed with
        // this item. The widget therefore leaves it first, and is hidden so that it does not stand
        // as a window of its own.
        m_pProxyWidget->setWidget(nullptr);
        pWidget->hide();
        pWidget->setParent(nullptr);
    }
}

// A locked node can be neither dragged nor selected. ItemSendsScenePositionChanges is what makes
// Qt report position changes to itemChange, so clearing it also stops the connection updates made
// there.
void NodeGraphicsObject::applyLockFlags()
{
    const bool bFree = !m_objGraphModel.nodeFlags(m_nNodeId).testFlag(NodeFlag::Locked);
    setFlag(QGraphicsItem::ItemIsMovable, bFree);
    setFlag(QGraphicsItem::ItemIsSelectable, bFree);
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges, bFree);
}

void NodeGraphicsObject::onNodeFlagsUpdated(NodeId nodeId)
{
    if (nodeId == m_nNodeId)
        applyLockFlags();
}

void NodeGraphicsObject::embedWidget()
{
    AbstractNodeGeometry &objGeometry = m_objScene.getNodeGeometry();
    // Done before the widget is asked for, so a node without one has its size too.
    objGeometry.updateSize(m_nNodeId);
    QWidget *pWidget = m_objGraphModel.nodeDataAs<QWidget *>(m_nNodeId, NodeRole::Widget);
    if (!pWidget)
        return;
    m_pProxyWidget = new QGraphicsProxyWidget(this);
    m_pProxyWidget->setWidget(pWidget);
    m_pProxyWidget->setPreferredWidth(5);
    // The proxy now holds the widget, so the size is taken again before the height and the
    // widget's place are derived from it.
    objGeometry.updateSize(m_nNodeId);
    if (pWidget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) {
        // The widget fills the node below the caption: a node 120 high with a caption of 20 gives
        // at least 100. The lower limit of 0 keeps a negative difference out of the unsigned cast.
        const unsigned int nMinimum = static_cast<unsigned int>(
            std::max(0.0, objGeometry.nodeSize(m_nNodeId).height() - objGeometry.captionBox(m_nNodeId).height()));
        m_pProxyWidget->setMinimumHeight(nMinimum);
    }
    m_pProxyWidget->setPos(objGeometry.widgetPoint(m_nNodeId));
    m_pProxyWidget->setOpacity(1.0);
    m_pProxyWidget->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
}

QRectF NodeGraphicsObject::boundingRect() const
{
    // Asked from the geometry at each call, so whoever changes the node's size must call
    // prepareGeometryChange first, as mouseMoveEvent does.
    return m_objScene.getNodeGeometry().outerRect(m_nNodeId);
}

void NodeGraphicsObject::paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *)
{
    pPainter->setClipRect(pOption->exposedRect);
    m_objScene.getNodePainter().paintNode(pPainter, *this);
}

void NodeGraphicsObject::updateConnectionItems()
{
    for (const ConnectionId &objId : m_objGraphModel.allConnectionIds(m_nNodeId)) {
        // A connection may be in the model without an item in the scene; it is passed over.
        if (ConnectionGraphicsObject *pConnection = m_objScene.findConnectionItem(objId))
            pConnection->updateEndPoints();
    }
}

void NodeGraphicsObject::setHoveringConnection(ConnectionGraphicsObject *pConnection)
{
    m_objState.storeHoveringConnection(pConnection);
    update();
}

void NodeGraphicsObject::contextMenuEvent(QGraphicsSceneContextMenuEvent *pEvent)
{
    emit m_objScene.nodeContextMenu(m_nNodeId, mapToScene(pEvent->pos()));
}

void NodeGraphicsObject::hoverEnterEvent(QGraphicsSceneHoverEvent *pEvent)
{
    // The hovered node comes to the front of the nodes it overlaps.
    for (QGraphicsItem *pItem : collidingItems()) {
        // Items at or below 0 keep their level. Nodes raised by an insertion or an earlier hover
        // drop back, so this node ends up alone in front of those it touches.
        if (pItem->zValue() > 0.0)
            pItem->setZValue(0.0);
    }
    setZValue(1.0);
    m_objState.setHovered(true);
    update();
    emit m_objScene.nodeHovered(m_nNodeId, pEvent->screenPos());
    pEvent->accept();
}

void NodeGraphicsObject::hoverMoveEvent(QGraphicsSceneHoverEvent *pEvent)
{
    // The same truncation to whole pixels is used in mousePressEvent, so the cursor shows exactly
    // where a press starts a resize.
    const bool bOnGrip = m_objGraphModel.nodeFlags(m_nNodeId).testFlag(NodeFlag::Resizable)
        && m_objScene.getNodeGeometry().resizeGripRect(m_nNodeId).contains(QPoint(int(pEvent->pos().x()), int(pEvent->pos().y())));
    setCursor(bOnGrip ? QCursor(Qt::SizeFDiagCursor) : QCursor());
    pEvent->accept();
}

void NodeGraphicsObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *pEvent)
{
    m_objState.setHovered(false);
    setZValue(0.0);
    update();
    emit m_objScene.nodeHoverLeft(m_nNodeId);
    pEvent->accept();
}

void NodeGraphicsObject::mousePressEvent(QGraphicsSceneMouseEvent *pEvent)
{
    AbstractNodeGeometry &objGeometry = m_objScene.getNodeGeometry();
    bool bOnPort = false;
    for (PortType enPortType : {PortType::In, PortType::Out}) {
        // The geometry looks for ports in the node's own coordinates, so the scene point is mapped
        // back through the item's transform.
        const QPointF objNodePoint = sceneTransform().inverted().map(pEvent->scenePos());
        const PortIndex nPortIndex = objGeometry.portAt(m_nNodeId, enPortType, objNodePoint);
        if (nPortIndex == InvalidPortIndex)
            continue;
        bOnPort = true;
        const QSet<ConnectionId> objConnections = m_objGraphModel.connections(m_nNodeId, enPortType, nPortIndex);
        // A fed input does not start a second connection: the press takes hold of the one already
        // there. If the model forbids detaching, nothing starts, but the press still counts as
        // being on a port.
        if (enPortType == PortType::In && !objConnections.isEmpty()) {
            const ConnectionId objFirst = *objConnections.begin();
            ConnectionGraphicsObject *pConnection = m_objScene.findConnectionItem(objFirst);
            if (pConnection && m_objGraphModel.detachPossible(objFirst)) {
                NodePortInteraction objInteraction(*this, *pConnection, m_objScene);
                objInteraction.detachConnection(PortType::In);
            }
        } else {
            if (enPortType == PortType::Out) {
                const auto enPolicy = m_objGraphModel.portData(m_nNodeId, enPortType, nPortIndex, PortRole::ConnectionPolicyRole)
                                          .value<ConnectionPolicy>();
                // An output limited to one connection gives up its present one before the new one
                // is begun. The loop runs over a copy of the set, so deleting from the model does
                // not disturb it.
                if (enPolicy == ConnectionPolicy::One) {
                    for (const ConnectionId &objId : objConnections)
                        m_objGraphModel.deleteConnection(objId);
                }
            }
            // The pressed end is filled in and the other end left invalid: output 2 of node 7
            // gives node 7, port 2 on the output side and invalid values on the input side.
            const ConnectionId objIncomplete = enPortType == PortType::In
                ? ConnectionId{InvalidNodeId, InvalidPortIndex, m_nNodeId, nPortIndex}
                : ConnectionId{m_nNodeId, nPortIndex, InvalidNodeId, InvalidPortIndex};
            m_objScene.beginPendingConnection(objIncomplete);
        }
    }

    const bool bResizable = m_objGraphModel.nodeFlags(m_nNodeId).testFlag(NodeFlag::Resizable);
    const QPoint objPos(int(pEvent->pos().x()), int(pEvent->pos().y()));
    // Decided once per press and kept until the release, so a resize goes on when the pointer
    // leaves the grip.
    m_objState.setResizing(bResizable && objGeometry.resizeGripRect(m_nNodeId).contains(objPos));

    QGraphicsObject::mousePressEvent(pEvent);
    // A locked node ignores presses on its body, but its ports still work.
    if (bOnPort)
        pEvent->accept();
    // The base handler above updates the selection, so this test has to come after it.
    if (isSelected())
        emit m_objScene.nodeSelected(m_nNodeId);
}

void NodeGraphicsObject::mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent)
{
    // MoveNodeCommand takes its nodes from the selection, so this node must be in it before the
    // command is made. Control keeps the other selected nodes, which then move along.
    if (!isSelected()) {
        if (!(pEvent->modifiers() & Qt::ControlModifier))
            m_objScene.clearSelection();
        setSelected(true);
    }

    if (m_objState.isResizing()) {
        const QPointF objDiff = pEvent->pos() - pEvent->lastPos();
        if (QWidget *pWidget = m_objGraphModel.nodeDataAs<QWidget *>(m_nNodeId, NodeRole::Widget)) {
            // Must come before the size changes, or the scene keeps looking for the item under its
            // old rectangle.
            prepareGeometryChange();
            const QSize objOld = pWidget->size();
            // The widget grows by the pointer's step, fractions cut off: from (10, 10) to (13, 8)
            // a widget of 100 by 50 becomes 103 by 48.
            pWidget->resize(objOld + QSize(int(objDiff.x()), int(objDiff.y())));
            m_objScene.getNodeGeometry().updateSize(m_nNodeId);
            update();
            // The item itself has not moved, so itemChange does not run and the connection ends
            // are updated here.
            updateConnectionItems();
            pEvent->accept();
        }
    } else {
        const QPointF objDiff = pEvent->pos() - pEvent->lastPos();
        // push runs the command's redo at once and takes ownership of it. The base move handler is
        // not called, since it would move the item a second time, past the model and the history.
        m_objScene.getUndoStack().push(new MoveNodeCommand(m_objScene, objDiff));
        pEvent->accept();
    }

    const QRectF objRect = m_objScene.sceneRect();
    // The scene rectangle only grows here: with a right edge at 500, a node reaching 560 moves the
    // edge to 560, and moving the node back leaves it there.
    m_objScene.setSceneRect(objRect.united(mapToScene(boundingRect()).boundingRect()));
}

void NodeGraphicsObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent)
{
    m_objState.setResizing(false);
    QGraphicsObject::mouseReleaseEvent(pEvent);
    updateConnectionItems();
    // Sent at every release that arrives here, after a drag or resize as well as after a plain
    // click.
    emit m_objScene.nodeClicked(m_nNodeId);
}

void NodeGraphicsObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *pEvent)
{
    // The base handler calls mousePressEvent, so the port and grip handling runs for the second
    // press too, before the signal is sent.
    QGraphicsObject::mouseDoubleClickEvent(pEvent);
    emit m_objScene.nodeDoubleClicked(m_nNodeId);
}

QVariant NodeGraphicsObject::itemChange(GraphicsItemChange enChange, const QVariant &objValue)
{
    // Without a scene there are no connection items to update.
    if (enChange == ItemScenePositionHasChanged && scene())
        updateConnectionItems();
    return QGraphicsObject::itemChange(enChange, objValue);
}

} // namespace QtNodes
