/*
 * Runs the shared input and output handling of the one-number nodes. setInputData stores the text,
 * Recompute parses it and calls the derived Compute, which sets the output text through SetResult
 * or ClearResult, and dataUpdated then announces it.
 */
#include "flow/flowmodelonemathbase.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

unsigned int CFlowModelOneMathBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In || enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelOneMathBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelOneMathBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    return enPortType == PortType::In ? QStringLiteral("x") : QStringLiteral("y");
}

QtNodes::NodeDataType CFlowModelOneMathBase::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelOneMathBase::setInputData(const QString &strValue, PortIndex)
{
    // Empty text is let through even when nothing was stored, so it always clears and announces
    // the output.
    if (!strValue.isEmpty() && strValue == m_strX)
        return;
    m_strX = strValue;
    Recompute();
}

void CFlowModelOneMathBase::Recompute()
{
    // Derived classes never see an empty input; Compute runs only when there is text to parse.
    if (m_strX.isEmpty())
        m_strY.clear();
    else
        Compute(ReadFlowNumber(m_strX));
    emit dataUpdated(0);
}

QString CFlowModelOneMathBase::outputData(PortIndex nIndex)
{
    return nIndex == 0 ? m_strY : QString();
}

QWidget *CFlowModelOneMathBase::embeddedWidget()
{
    return nullptr;
}

void CFlowModelOneMathBase::SetResult(double fY)
{
    m_strY = FormatFlowNumber(fY);
}

void CFlowModelOneMathBase::ClearResult()
{
    m_strY.clear();
}
