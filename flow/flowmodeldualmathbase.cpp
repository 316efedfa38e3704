/*
 * Collects two number texts, has the subclass calculate once both are there and announces the
 * outcome. Compute returns nothing: it must call SetResult or ClearResult, otherwise the previous
 * R stays in place and is announced again.
 */
#include "flow/flowmodeldualmathbase.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

unsigned int CFlowModelDualMathBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDualMathBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDualMathBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return QStringLiteral("R");
    return nIndex == 0 ? QStringLiteral("A") : QStringLiteral("B");
}

QtNodes::NodeDataType CFlowModelDualMathBase::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelDualMathBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    QString &strInput = nIndex == 0 ? m_strA : m_strB;
    // Texts are compared, not numbers, so "1.0" after "1" calculates again. An empty text always
    // goes on, so clearing an input is announced even if it was empty already.
    if (!strValue.isEmpty() && strValue == strInput)
        return;
    strInput = strValue;
    // One missing input is enough to empty R, so Compute never sees a placeholder number.
    if (m_strA.isEmpty() || m_strB.isEmpty())
        m_strR.clear();
    else
        Compute(ReadFlowNumber(m_strA), ReadFlowNumber(m_strB));
    emit dataUpdated(0);
}

QString CFlowModelDualMathBase::outputData(PortIndex nIndex)
{
    return nIndex == 0 ? m_strR : QString();
}

QWidget *CFlowModelDualMathBase::embeddedWidget()
{
    return nullptr;
}

void CFlowModelDualMathBase::SetResult(double fR)
{
    m_strR = FormatFlowNumber(fR);
}

void CFlowModelDualMathBase::ClearResult()
{
    m_strR.clear();
}
