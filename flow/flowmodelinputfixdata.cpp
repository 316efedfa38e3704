/*
 * Sends out a number text that the user types into an embedded widget. An edit arrives by signal
 * in slDataChanged, which copies the widget's text to m_strValue and announces output 0; a
 * delivery on the input announces that same text again without changing it. The name and the text
 * travel through JSON in save and load.
 */
#include "flow/flowmodelinputfixdata.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/widgetfixeddata.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

const QString KEY_NAME = QStringLiteral("d_name");
const QString KEY_NUMBER = QStringLiteral("number");

} // namespace

CFlowModelInputFixData::CFlowModelInputFixData()
    : m_pWidget(new CWidgetFixedData())
{
    connect(m_pWidget.data(), &CWidgetFixedData::siDataChanged, this, &CFlowModelInputFixData::slDataChanged);
}

CFlowModelInputFixData::~CFlowModelInputFixData()
{
    // Once a node item has embedded the widget it owns it.
    if (m_pWidget && !m_pWidget->parent() && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

QString CFlowModelInputFixData::caption() const
{
    return QStringLiteral("DATA");
}

QString CFlowModelInputFixData::name() const
{
    return QStringLiteral("NumberSource");
}

unsigned int CFlowModelInputFixData::portCount(PortType enPortType) const
{
    return enPortType == PortType::In || enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelInputFixData::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelInputFixData::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelInputFixData::dataType(PortType enPortType, PortIndex) const
{
    return enPortType == PortType::In ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelInputFixData::setInputData(const QString &, PortIndex nIndex)
{
    if (nIndex != 0)
        return;
    emit dataUpdated(0);
}

QString CFlowModelInputFixData::outputData(PortIndex)
{
    return m_strValue;
}

QWidget *CFlowModelInputFixData::embeddedWidget()
{
    return m_pWidget.data();
}

QJsonObject CFlowModelInputFixData::save() const
{
    QJsonObject objJson = QtNodes::NodeDelegateModel::save();
    if (m_pWidget)
        objJson.insert(KEY_NAME, m_pWidget->GetName());
    // The widget's text comes first; if the widget is gone, the last text copied from it is saved,
    // so the number is not lost.
    objJson.insert(KEY_NUMBER, m_pWidget ? m_pWidget->GetValueText() : m_strValue);
    return objJson;
}

void CFlowModelInputFixData::load(const QJsonObject &objJson)
{
    // A missing key leaves the current name or value alone, while a key that holds something other
    // than a string reads as an empty text.
    if (objJson.contains(KEY_NAME) && m_pWidget)
        m_pWidget->SetName(objJson.value(KEY_NAME).toString());
    if (objJson.contains(KEY_NUMBER)) {
        // Set here directly, so the value is loaded even without a widget.
        m_strValue = objJson.value(KEY_NUMBER).toString();
        if (m_pWidget)
            m_pWidget->SetValueText(m_strValue);
    }
}

void CFlowModelInputFixData::slDataChanged()
{
    if (!m_pWidget)
        return;
    // Stored before the signal, because a receiver may call outputData while it is being emitted.
    m_strValue = m_pWidget->GetValueText();
    emit dataUpdated(0);
}
