/*
 * Node that limits X to a range, comparing as numbers but passing texts on. Only X drives the
 * output: setInputData stores the bounds silently, then checks each arriving X against them, keeps
 * the result in m_strY and announces it for outputData.
 */
#include "flow/flowmodelaglimit.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelAGLimit::caption() const
{
    return QStringLiteral("LIMITER");
}

QString CFlowModelAGLimit::name() const
{
    return QStringLiteral("ag_limiter");
}

unsigned int CFlowModelAGLimit::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelAGLimit::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelAGLimit::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X", "H", "L"};
    static const char *const s_apszOut[] = {"Y"};
    // Also turns away a port type that is neither In nor Out, whose count is 0, before an array is
    // indexed.
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelAGLimit::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelAGLimit::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    // After X = 5 has passed, a new H = 3 leaves the output at 5 until another X arrives.
    case 1:
        m_strH = strValue;
        return;
    case 2:
        m_strL = strValue;
        return;
    case 0:
        break;
    default:
        return;
    }
    // The output is always one of the input texts, unchanged.
    m_strY = strValue;
    // An empty X is passed on as empty and not compared with the bounds.
    if (!m_strY.isEmpty()) {
        const double fY = ReadFlowNumber(m_strY);
        // An empty bound sets no limit. H is tested first: X = 3 with H = 2 and L = 4 breaks both
        // bounds and gives 2.
        if (!m_strH.isEmpty() && fY > ReadFlowNumber(m_strH))
            m_strY = m_strH;
        else if (!m_strL.isEmpty() && fY < ReadFlowNumber(m_strL))
            m_strY = m_strL;
    }
    emit dataUpdated(0);
}

QString CFlowModelAGLimit::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelAGLimit::embeddedWidget()
{
    return nullptr;
}
