/*
 * Works out where the parts of a node go, in coordinates whose origin is the node's top left
 * corner. updateSize derives the extent from caption, port labels and embedded widget and stores
 * it in the graph model; nodeSize only reads that stored value back. Whatever is centred or placed
 * from the right or bottom edge therefore needs updateSize to have run since the content last
 * changed. Measured texts are kept in two caches that fill on first use.
 */
#include "nodes/defaulthorizontalnodegeometry.h"

#include "nodes/abstractgraphmodel.h"

#include <QFont>
#include <QWidget>

#include <algorithm>

namespace QtNodes {

namespace {

// The node painter draws captions at this same weight, so the boxes measured with this font match
// the boldness of the drawn text.
QFont BoldDefaultFont()
{
    QFont objFont;
    objFont.setWeight(75);
    return objFont;
}

} // namespace

DefaultHorizontalNodeGeometry::DefaultHorizontalNodeGeometry(AbstractGraphModel &objGraphModel)
    : AbstractNodeGeometry(objGraphModel)
    , m_nPortSize(static_cast<unsigned int>(QFontMetrics(QFont()).height()))
    , m_objFontMetrics(QFont())
    , m_objBoldFontMetrics(BoldDefaultFont())
{
}

QSize DefaultHorizontalNodeGeometry::nodeSize(NodeId nNodeId) const
{
    return m_objGraphModel.nodeDataAs<QSize>(nNodeId, NodeRole::Size);
}

QString DefaultHorizontalNodeGeometry::portLabel(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const
{
    if (!m_objGraphModel.portData(nNodeId, enPortType, nIndex, PortRole::CaptionVisible).toBool())
        return QString();
    return m_objGraphModel.portData(nNodeId, enPortType, nIndex, PortRole::Caption).toString();
}

QWidget *DefaultHorizontalNodeGeometry::embeddedWidget(NodeId nNodeId) const
{
    return m_objGraphModel.nodeDataAs<QWidget *>(nNodeId, NodeRole::Widget);
}

unsigned int DefaultHorizontalNodeGeometry::maxPortLabelWidth(NodeId nNodeId, PortType enPortType) const
{
    const NodeRole enCountRole = enPortType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount;
    const unsigned int nCount = m_objGraphModel.nodeDataAs<unsigned int>(nNodeId, enCountRole);
    int nWidest = 0;
    for (PortIndex nIndex = 0; nIndex < nCount; ++nIndex)
    {
        const QString strLabel = portLabel(nNodeId, enPortType, nIndex);
        // A hidden label arrives here as an empty string and adds no width, so a side with only
        // hidden labels yields 0, which the callers take as the sign for the narrow margin.
        auto it = m_hashLabelWidths.constFind(strLabel);
        if (it == m_hashLabelWidths.constEnd())
            it = m_hashLabelWidths.insert(strLabel, m_objFontMetrics.horizontalAdvance(strLabel));
        nWidest = std::max(nWidest, it.value());
    }
    return static_cast<unsigned int>(nWidest);
}

void DefaultHorizontalNodeGeometry::updateSize(NodeId nNodeId)
{
    const unsigned int nStep = m_nPortSize + m_nPortSpacing;
    const unsigned int nRows = std::max(m_objGraphModel.nodeDataAs<unsigned int>(nNodeId, NodeRole::InPortCount),
                                        m_objGraphModel.nodeDataAs<unsigned int>(nNodeId, NodeRole::OutPortCount));
    unsigned int nPortsHeight = nRows * nStep;
    QWidget *pWidget = embeddedWidget(nNodeId);
    // Widget and port rows lie side by side, so the taller one counts. Clamping at 0 keeps a
    // negative height from wrapping to a huge unsigned value.
    if (pWidget)
        nPortsHeight = std::max(nPortsHeight, static_cast<unsigned int>(std::max(0, pWidget->height())));

    const QRectF objCaption = captionBox(nNodeId);
    // A caption 17 high over two rows of 18, with spacing 2, gives 17 + 36 + 6 = 59.
    const unsigned int nHeight = static_cast<unsigned int>(objCaption.height() + nPortsHeight) + 3 * m_nPortSpacing;

    const unsigned int nInWidth = maxPortLabelWidth(nNodeId, PortType::In);
    const unsigned int nOutWidth = maxPortLabelWidth(nNodeId, PortType::Out);
    // A side with labels gets a margin of one port size, a side without gets 10. Labels 30 and 40
    // wide with port size 16 and spacing 2 give 30 + 40 + 4 + 16 + 16 = 106. widgetPoint repeats
    // the input half of this sum, so the two must change together.
    unsigned int nWidth = nInWidth + nOutWidth + 2 * m_nPortSpacing + (nInWidth != 0 ? m_nPortSize : 10)
        + (nOutWidth != 0 ? m_nPortSize : 10);
    if (pWidget)
        nWidth += static_cast<unsigned int>(std::max(0, pWidget->width()));
    nWidth = std::max(nWidth, static_cast<unsigned int>(objCaption.width()) + 2 * m_nPortSpacing);

    m_objGraphModel.setNodeData(nNodeId, NodeRole::Size, QSize(int(nWidth), int(nHeight)));
}

QRectF DefaultHorizontalNodeGeometry::captionBox(NodeId nNodeId) const
{
    // The empty box has height 0, so a hidden caption lets the port rows move up.
    if (!m_objGraphModel.nodeData(nNodeId, NodeRole::CaptionVisible).toBool())
        return QRectF();
    const QString strCaption = m_objGraphModel.nodeData(nNodeId, NodeRole::Caption).toString();
    auto it = m_hashCaptionBoxes.constFind(strCaption);
    if (it == m_hashCaptionBoxes.constEnd())
        it = m_hashCaptionBoxes.insert(strCaption, m_objBoldFontMetrics.boundingRect(strCaption));
    return QRectF(it.value());
}

QPointF DefaultHorizontalNodeGeometry::captionPoint(NodeId nNodeId) const
{
    const QRectF objBox = captionBox(nNodeId);
    const QSize objSize = nodeSize(nNodeId);
    return QPointF((objSize.width() - objBox.width()) * 0.5, objBox.height() + m_nPortSpacing * 0.5);
}

QPointF DefaultHorizontalNodeGeometry::portPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::None)
        return QPointF();
    const double fStep = m_nPortSize + m_nPortSpacing;
    // The extra half step centres the port in its row: with caption height 17 and step 18, index 1
    // lies at 2 + 17 + 18 + 9 = 46.
    const double fY = m_nPortSpacing + captionBox(nNodeId).height() + double(nIndex) * fStep + fStep * 0.5;
    const double fX = enPortType == PortType::In ? 0.0 : double(nodeSize(nNodeId).width());
    return QPointF(fX, fY);
}

QPointF DefaultHorizontalNodeGeometry::portLabelPoint(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const
{
    QPointF objPoint = portPoint(nNodeId, enPortType, nIndex);
    const QRect objBox = m_objFontMetrics.boundingRect(portLabel(nNodeId, enPortType, nIndex));
    // Text is drawn from its baseline, so a quarter of its height below the port's centre makes it
    // look level with the port.
    objPoint.ry() += objBox.height() * 0.25;
    if (enPortType == PortType::In)
        objPoint.setX(m_nPortSize / 2);
    else
        objPoint.setX(double(nodeSize(nNodeId).width() - int(m_nPortSize / 2)) - objBox.width() - 2);
    return objPoint;
}

QPointF DefaultHorizontalNodeGeometry::widgetPoint(NodeId nNodeId) const
{
    QWidget *pWidget = embeddedWidget(nNodeId);
    if (!pWidget)
        return QPointF();
    const unsigned int nInWidth = maxPortLabelWidth(nNodeId, PortType::In);
    const double fX = nInWidth + m_nPortSpacing + (nInWidth != 0 ? m_nPortSize : 10);
    // Centres the widget between the caption's bottom and the node's: (17 + 59 - 36) / 2 = 20 for
    // a widget 36 high.
    const double fY = (int(captionBox(nNodeId).height()) + nodeSize(nNodeId).height() - pWidget->height()) * 0.5;
    return QPointF(fX, fY);
}

QRect DefaultHorizontalNodeGeometry::resizeGripRect(NodeId nNodeId) const
{
    const QSize objSize = nodeSize(nNodeId);
    const int nGrip = 7;
    return QRect(objSize.width() - int(m_nPortSpacing), objSize.height() - int(m_nPortSpacing), nGrip, nGrip);
}

} // namespace QtNodes
