/*
 * Keeps a running count as text and shows it in a label embedded in the node. A delivery enters
 * setInputData, which updates m_strY, copies it to the label and only then announces output 0, so
 * a receiver that calls outputData gets the new count. The text is the whole state: the next count
 * is worked out from the last one.
 */
#include "flow/flowmodeleventcount.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowtextlook.h"
#include "flow/flowvalues.h"

#include <QLabel>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelEventCount::CFlowModelEventCount()
    : m_pLabel(new QLabel())
{
    ApplyFlowTextLook(m_pLabel);
    m_pLabel->setFixedSize(100, 30);
}

CFlowModelEventCount::~CFlowModelEventCount()
{
    // Once a node item has embedded the label it owns it.
    if (m_pLabel && !m_pLabel->parent() && !m_pLabel->graphicsProxyWidget())
        delete m_pLabel.data();
}

QString CFlowModelEventCount::caption() const
{
    return QStringLiteral("EventCount");
}

QString CFlowModelEventCount::name() const
{
    return QStringLiteral("EventCount");
}

unsigned int CFlowModelEventCount::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelEventCount::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelEventCount::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X", "R"};
    static const char *const s_apszOut[] = {"Y"};
    // Guards the array reads below. A port type that is neither In nor Out has a count of 0, so it
    // returns here and is not taken for Out.
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelEventCount::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return CNDBITData().type();
    return DecimalData().type();
}

void CFlowModelEventCount::setInputData(const QString &strValue, PortIndex nIndex)
{
    // Whatever arrives on R resets, an empty text included; on X an empty text resets as well.
    if (nIndex != 0 || strValue.isEmpty()) {
        m_strY = QStringLiteral("0");
    } else {
        m_strY = NextFlowCount(m_strY);
    }
    // The label may already have been deleted by its owner; the count goes on without it.
    if (m_pLabel)
        m_pLabel->setText(m_strY);
    emit dataUpdated(0);
}

QString CFlowModelEventCount::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelEventCount::embeddedWidget()
{
    return m_pLabel.data();
}
