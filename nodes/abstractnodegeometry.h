#pragma once

// Where everything of a node sits, in the node's own coordinates (origin at
// its top-left corner): size, ports, labels, caption, embedded widget and
// resize handle, and which port lies under a point. Nothing is cached: every
// answer is computed from the graph model's current data.

#include "nodes/definitions.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace QtNodes {

class AbstractGraphModel;

class AbstractNodeGeometry
{
public:
    explicit AbstractNodeGeometry(AbstractGraphModel &objGraphModel);
    virtual ~AbstractNodeGeometry();

    // The node's rectangle widened by 5 on every side for the outline and
    // the port dots.
    virtual QRectF outerRect(NodeId nNodeId) const;
    virtual QSize nodeSize(NodeId nNodeId) const = 0;
    // Computes the size and stores it in the model.
    virtual void updateSize(NodeId nNodeId) = 0;
    virtual QPointF portPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const = 0;
    virtual QPointF portPointInScene(NodeId nNodeId, PortType enPortType, PortIndex nIndex,
                                     const QTransform &objTransform) const;
    virtual QPointF portLabelPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const = 0;
    virtual QPointF captionPoint(NodeId nNodeId) const = 0;
    virtual QRectF captionBox(NodeId nNodeId) const = 0;
    virtual QPointF widgetPoint(NodeId nNodeId) const = 0;
    // The first port of the side whose centre lies strictly closer than
    // twice the port dot diameter; InvalidPortIndex when none does.
    virtual PortIndex portAt(NodeId nNodeId, PortType enPortType, QPointF objNodePoint) const;
    virtual QRect resizeGripRect(NodeId nNodeId) const = 0;

protected:
    AbstractGraphModel &m_objGraphModel;
};

} // namespace QtNodes
