#pragma once

// Nodes laid out left to right: the caption across the top, inputs down the
// left edge, outputs down the right edge, the embedded widget between them.
// Port rows are one line of the default font high plus a spacing of 2.

#include "nodes/abstractnodegeometry.h"

#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

namespace QtNodes {

class DefaultHorizontalNodeGeometry : public AbstractNodeGeometry
{
public:
    explicit DefaultHorizontalNodeGeometry(AbstractGraphModel &objGraphModel);

    QSize nodeSize(NodeId nNodeId) const override;
    void updateSize(NodeId nNodeId) override;
    QPointF portPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const override;
    QPointF portLabelPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const override;
    QPointF captionPoint(NodeId nNodeId) const override;
    QRectF captionBox(NodeId nNodeId) const override;
    QPointF widgetPoint(NodeId nNodeId) const override;
    QRect resizeGripRect(NodeId nNodeId) const override;

    // The widest port label of one side; 0 for a side without ports.
    unsigned int maxPortLabelWidth(NodeId nNodeId, PortType enPortType) const;
    unsigned int portSize() const { return m_nPortSize; }
    unsigned int portSpacing() const { return m_nPortSpacing; }

private:
    QString portLabel(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const;
    QWidget *embeddedWidget(NodeId nNodeId) const;

    unsigned int m_nPortSize;
    unsigned int m_nPortSpacing = 2;
    QFontMetrics m_objFontMetrics;
    QFontMetrics m_objBoldFontMetrics;
    // Measured texts by text: a flow's nodes share a few captions and port
    // names, and every value a node takes in measures its node again.
    mutable QHash<QString, int> m_hashLabelWidths;
    mutable QHash<QString, QRect> m_hashCaptionBoxes;
};

} // namespace QtNodes
