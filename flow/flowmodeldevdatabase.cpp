/*
 * Turns a trigger into one read through the widget, lets the subclass shape the text in OutputFor,
 * then keeps and announces it. The widget holds the binding that save and load work on.
 */
#include "flow/flowmodeldevdatabase.h"

#include "flow/devnodebinding.h"
#include "flow/widgetdevdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelDevDataBase::CFlowModelDevDataBase()
    : m_pWidget(new CWidgetDevData(true))
{
}

CFlowModelDevDataBase::~CFlowModelDevDataBase()
{
    // Once a node item has embedded the widget it owns it.
    if (m_pWidget && !m_pWidget->parent() && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

unsigned int CFlowModelDevDataBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::None ? 0 : 1;
}

bool CFlowModelDevDataBase::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

void CFlowModelDevDataBase::setInputData(const QString &strValue, PortIndex)
{
    // The empty text is a removed connection: the last value stays.
    if (strValue.isEmpty() || !m_pWidget)
        return;
    // The trigger's content does not matter: "0" causes a read just as "1" does. The result is
    // stored before the signal, so receivers find it in outputData.
    m_strValue = OutputFor(m_pWidget->ReadValue());
    emit dataUpdated(0);
}

QString CFlowModelDevDataBase::outputData(PortIndex)
{
    // Returns the text of the last trigger; asking for it never reads the device.
    return m_strValue;
}

QWidget *CFlowModelDevDataBase::embeddedWidget()
{
    return m_pWidget.data();
}

QJsonObject CFlowModelDevDataBase::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    SaveDevBinding(m_pWidget.data(), objJson);
    return objJson;
}

void CFlowModelDevDataBase::load(const QJsonObject &objJson)
{
    LoadDevBinding(m_pWidget.data(), objJson);
}
