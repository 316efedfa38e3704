/*
 * Node that sends a bit to one of two outputs and shows it on an indicator. setInputData stores
 * the text, announces the matching output and updates the indicator. outputData goes by the port
 * asked for, not by the bit, so the announcement alone tells which side is active.
 */
#include "flow/flowmodelbitdtc.h"

#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"
#include "flow/widgetdrct.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelBitDtc::CFlowModelBitDtc()
    : m_pDrct(new CWidgetDrct())
{
}

// Deletes the indicator only while it has no parent and no graphics proxy; deleting an embedded
// one here would destroy it twice. The QPointer is null if the owner has already deleted it.
CFlowModelBitDtc::~CFlowModelBitDtc()
{
    // Once a node item has embedded the indicator it owns it.
    if (m_pDrct && !m_pDrct->parent() && !m_pDrct->graphicsProxyWidget())
        delete m_pDrct.data();
}

QString CFlowModelBitDtc::caption() const
{
    return QStringLiteral("BIT");
}

QString CFlowModelBitDtc::name() const
{
    return QStringLiteral("S_BIT");
}

unsigned int CFlowModelBitDtc::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : enPortType == PortType::Out ? 2 : 0;
}

bool CFlowModelBitDtc::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelBitDtc::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::In)
        return QStringLiteral("X");
    return nIndex == 0 ? QStringLiteral("T") : QStringLiteral("F");
}

QtNodes::NodeDataType CFlowModelBitDtc::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelBitDtc::setInputData(const QString &strValue, PortIndex)
{
    m_strX = strValue;
    // The state doubles as the output index: "1" gives 0 and announces T, "0" gives 1 and
    // announces F. With an empty input it stays -1, which names no port and goes to the indicator
    // alone.
    int nState = -1;
    if (!m_strX.isEmpty()) {
        nState = IsFlowBitSet(m_strX) ? 0 : 1;
        emit dataUpdated(PortIndex(nState));
    }
    if (m_pDrct)
        m_pDrct->SetState(nState);
}

QString CFlowModelBitDtc::outputData(PortIndex nIndex)
{
    if (m_strX.isEmpty())
        return QString();
    return nIndex == 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QWidget *CFlowModelBitDtc::embeddedWidget()
{
    return m_pDrct.data();
}
