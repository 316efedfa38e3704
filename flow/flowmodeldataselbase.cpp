/*
 * Keeps three number texts and announces a selection made from them. A changed text is stored and
 * runs the subclass Compute(), which can use SelectExtreme() to copy the highest or lowest input
 * to Y; a true return announces Y.
 */
#include "flow/flowmodeldataselbase.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

unsigned int CFlowModelDataSelBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDataSelBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDataSelBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return QStringLiteral("Y");
    return QStringLiteral("X%1").arg(nIndex + 1);
}

QtNodes::NodeDataType CFlowModelDataSelBase::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelDataSelBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    // The port test comes first because it guards the array index. A repeated text stops here and
    // neither computes nor announces.
    if (nIndex > 2 || strValue == m_arrX[nIndex])
        return;
    m_arrX[nIndex] = strValue;
    if (Compute())
        emit dataUpdated(0);
}

QString CFlowModelDataSelBase::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDataSelBase::embeddedWidget()
{
    return nullptr;
}

bool CFlowModelDataSelBase::SelectExtreme(bool bHighest)
{
    int nBest = -1;
    for (int i = 0; i < 3; ++i) {
        if (m_arrX[i].isEmpty())
            continue;
        if (nBest < 0) {
            nBest = i;
            continue;
        }
        const double fValue = ReadFlowNumber(m_arrX[i]);
        const double fBest = ReadFlowNumber(m_arrX[nBest]);
        // The strict comparison keeps the earlier input on a tie. With "3", empty and "7", the
        // highest is index 2 and the lowest index 0.
        if (bHighest ? fValue > fBest : fValue < fBest)
            nBest = i;
    }
    // With all three inputs empty, Y keeps its last text.
    if (nBest < 0)
        return false;
    m_strY = m_arrX[nBest];
    return true;
}
