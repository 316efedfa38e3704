/*
 * Hands each text from port X to the embedded widget, which performs the device write. The widget
 * also holds the binding, so save and load work on it rather than on fields of the node.
 */
#include "flow/flowmodeldevcmdbase.h"

#include "flow/devnodebinding.h"
#include "flow/widgetdevdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelDevCMDBase::CFlowModelDevCMDBase()
    : m_pWidget(new CWidgetDevData(false))
{
}

// The pointer turns null by itself when an owner deletes the widget, so this test also covers a
// node that outlives its widget.
CFlowModelDevCMDBase::~CFlowModelDevCMDBase()
{
    // Once a node item has embedded the widget it owns it.
    if (m_pWidget && !m_pWidget->parent() && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

unsigned int CFlowModelDevCMDBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : 0;
}

bool CFlowModelDevCMDBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDevCMDBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    return enPortType == PortType::In && nIndex == 0 ? QStringLiteral("X") : QString();
}

void CFlowModelDevCMDBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (!isReady() || nIndex != 0)
        return;
    Compute(strValue);
}

QWidget *CFlowModelDevCMDBase::embeddedWidget()
{
    return m_pWidget.data();
}

QJsonObject CFlowModelDevCMDBase::save() const
{
    // The base object comes first, and the binding is then added to it.
    QJsonObject objJson = NodeDelegateModel::save();
    SaveDevBinding(m_pWidget.data(), objJson);
    return objJson;
}

void CFlowModelDevCMDBase::load(const QJsonObject &objJson)
{
    LoadDevBinding(m_pWidget.data(), objJson);
}

void CFlowModelDevCMDBase::Compute(const QString &strValue)
{
    // An empty text carries no value, so it never reaches the device.
    if (!strValue.isEmpty() && m_pWidget)
        m_pWidget->WriteValue(strValue);
}
