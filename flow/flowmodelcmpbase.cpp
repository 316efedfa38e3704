/*
 * Stores the input texts, has a subclass compare them, and shows the result on two outputs and an
 * embedded indicator. Each accepted input runs Compute(), whose state 0 or 1 doubles as the index
 * of the output to announce. With state -1 nothing is announced and both outputs read empty.
 */
#include "flow/flowmodelcmpbase.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/widgetdrct.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelCmpBase::CFlowModelCmpBase()
    : m_pDrct(new CWidgetDrct())
{
}

CFlowModelCmpBase::~CFlowModelCmpBase()
{
    // Once a node item has embedded the indicator it owns it.
    if (m_pDrct && !m_pDrct->parent() && !m_pDrct->graphicsProxyWidget())
        delete m_pDrct.data();
}

// Needs the indicator to exist still, so a subclass constructor is the place to call it.
void CFlowModelCmpBase::UseThreeInputs()
{
    m_nInputs = 3;
    m_pDrct->SetMode(1);
}

unsigned int CFlowModelCmpBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? m_nInputs : enPortType == PortType::Out ? 2 : 0;
}

bool CFlowModelCmpBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelCmpBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return nIndex == 0 ? QStringLiteral("T") : QStringLiteral("F");
    static const char *const s_arrInputs[] = {"A", "B", "C"};
    return nIndex < 3 ? QString::fromLatin1(s_arrInputs[nIndex]) : QString();
}

QtNodes::NodeDataType CFlowModelCmpBase::dataType(PortType enPortType, PortIndex) const
{
    return enPortType == PortType::Out ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelCmpBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    case 0: m_strA = strValue; break;
    case 1: m_strB = strValue; break;
    case 2: m_strC = strValue; break;
    default: return;
    }
    // The state is stored before the announcement, so a receiver that reads outputData() at once
    // gets the new result.
    m_nState = Compute();
    if (m_nState == 0 || m_nState == 1)
        emit dataUpdated(PortIndex(m_nState));
    if (m_pDrct)
        m_pDrct->SetState(m_nState);
}

QString CFlowModelCmpBase::outputData(PortIndex nIndex)
{
    // The negative state is ruled out before the cast to the port index type. With A=5 and B=3
    // under "A > B" the state is 0, so T reads "1" and F reads empty.
    if (m_nState < 0 || nIndex != PortIndex(m_nState))
        return QString();
    return nIndex == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QWidget *CFlowModelCmpBase::embeddedWidget()
{
    return m_pDrct.data();
}
