/*
 * Keeps a running sum as text and shows it in a label inside the node. A number on X is added to
 * the number read back from that text, so the sum carries on with the precision FormatFlowNumber()
 * writes. The new text goes to the label and is then announced, and outputData() returns the same
 * text.
 */
#include "flow/flowmodeldataaddup.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowtextlook.h"
#include "flow/flowvalues.h"

#include <QLabel>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelDataAddup::CFlowModelDataAddup()
    : m_pLabel(new QLabel())
{
    ApplyFlowTextLook(m_pLabel);
    m_pLabel->setFixedSize(100, 30);
}

CFlowModelDataAddup::~CFlowModelDataAddup()
{
    // Once a node item has embedded the label it owns it.
    if (m_pLabel && !m_pLabel->parent() && !m_pLabel->graphicsProxyWidget())
        delete m_pLabel.data();
}

QString CFlowModelDataAddup::caption() const
{
    return QStringLiteral("ADD-UP");
}

QString CFlowModelDataAddup::name() const
{
    return QStringLiteral("DataAddUp");
}

unsigned int CFlowModelDataAddup::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDataAddup::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDataAddup::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X", "R"};
    static const char *const s_apszOut[] = {"Y"};
    // The bounds test also covers PortType::None, whose count is 0, so the arrays are indexed only
    // with valid ports.
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelDataAddup::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return nIndex == 1 ? CNDBITData().type() : DecimalData().type();
    return DecimalData().type();
}

void CFlowModelDataAddup::setInputData(const QString &strValue, PortIndex nIndex)
{
    // With "5" stored, an X of "2.5" makes the sum 7.5. On port 1 the text is not looked at, so
    // any delivery there resets.
    if (nIndex == 0)
        m_strY = strValue.isEmpty() ? QStringLiteral("0")
                                    : FormatFlowNumber(ReadFlowNumber(strValue) + ReadFlowNumber(m_strY));
    else if (nIndex == 1)
        m_strY = QStringLiteral("0");
    else
        return;
    // The label may already be gone with its node item; the sum is kept and announced all the
    // same.
    if (m_pLabel)
        m_pLabel->setText(m_strY);
    emit dataUpdated(0);
}

QString CFlowModelDataAddup::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDataAddup::embeddedWidget()
{
    return m_pLabel.data();
}
