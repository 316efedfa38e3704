/*
 * Shows the text of its single input in a label and passes nothing on, as it has no output port.
 */
#include "flow/flowmodellabel.h"

#include "flow/decimaldata.h"
#include "flow/flowtextlook.h"

#include <QLabel>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelLabel::~CFlowModelLabel()
{
    // Once a node item has embedded the label it owns it.
    if (m_pLabel && !m_pLabel->parent() && !m_pLabel->graphicsProxyWidget())
        delete m_pLabel.data();
}

QString CFlowModelLabel::caption() const
{
    return QStringLiteral("TAG");
}

QString CFlowModelLabel::name() const
{
    return QStringLiteral("Result");
}

unsigned int CFlowModelLabel::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : 0;
}

bool CFlowModelLabel::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelLabel::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelLabel::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelLabel::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0 || !m_pLabel)
        return;
    m_pLabel->setText(strValue);
    // The label takes its new size before the signal goes out, so a receiver that asks for the
    // size gets the one that fits this text.
    m_pLabel->adjustSize();
    emit embeddedWidgetSizeUpdated();
}

QWidget *CFlowModelLabel::embeddedWidget()
{
    // Also true after the label's owner has deleted it, since the QPointer then reads null; the
    // next call makes a fresh label.
    if (!m_pLabel) {
        m_pLabel = new QLabel();
        ApplyFlowTextLook(m_pLabel);
    }
    return m_pLabel.data();
}
