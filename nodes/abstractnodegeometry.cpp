/*
 * Supplies the parts of node geometry that do not depend on a layout: the widened rectangle, port
 * positions in the scene and the search for a port under a point. They build on nodeSize and
 * portPoint, which a derived class provides.
 */
#include "nodes/abstractnodegeometry.h"

#include "nodes/abstractgraphmodel.h"
#include "nodes/styleset.h"

#include <QtMath>

namespace QtNodes {

AbstractNodeGeometry::AbstractNodeGeometry(AbstractGraphModel &objGraphModel)
    : m_objGraphModel(objGraphModel)
{
}

AbstractNodeGeometry::~AbstractNodeGeometry() = default;

QRectF AbstractNodeGeometry::outerRect(NodeId nNodeId) const
{
    const QSize objSize = nodeSize(nNodeId);
    const double fMargin = 5.0;
    // A node of 100 by 50 gives a rectangle from (-5, -5) with size 110 by 60.
    return QRectF(0, 0, objSize.width(), objSize.height()).marginsAdded(QMarginsF(fMargin, fMargin, fMargin, fMargin));
}

QPointF AbstractNodeGeometry::portPointInScene(NodeId nNodeId, PortType enPortType, PortIndex nIndex,
                                               const QTransform &objTransform) const
{
    // The transform has to map node coordinates to the scene.
    return objTransform.map(portPoint(nNodeId, enPortType, nIndex));
}

PortIndex AbstractNodeGeometry::portAt(NodeId nNodeId, PortType enPortType, QPointF objNodePoint) const
{
    if (enPortType == PortType::None)
        return InvalidPortIndex;
    const double fTolerance = 2.0 * StyleSet::node().connectionPointDiameter();
    const NodeRole enCountRole = enPortType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount;
    const unsigned int nCount = m_objGraphModel.nodeDataAs<unsigned int>(nNodeId, enCountRole);
    for (PortIndex nIndex = 0; nIndex < nCount; ++nIndex) {
        const QPointF objDiff = portPoint(nNodeId, enPortType, nIndex) - objNodePoint;
        // With a dot diameter of 8, a point 15 away hits and one 16 away does not. Where ports
        // overlap, the lowest index wins, not the nearest.
        if (qSqrt(QPointF::dotProduct(objDiff, objDiff)) < fTolerance)
            return nIndex;
    }
    return InvalidPortIndex;
}

} // namespace QtNodes
