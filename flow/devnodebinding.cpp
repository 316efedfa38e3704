/*
 * Turns a device node's binding into two JSON texts and back, with ID 0 for unbound.
 */
#include "flow/devnodebinding.h"

#include "flow/widgetdevdata.h"

void SaveDevBinding(const CWidgetDevData *pWidget, QJsonObject &objJson)
{
    // Without a widget, both keys are still written, as "0".
    objJson["dev"] = QString::number(pWidget ? pWidget->GetDeviceID() : 0);
    objJson["data"] = QString::number(pWidget ? pWidget->GetDataID() : 0);
}

void LoadDevBinding(CWidgetDevData *pWidget, const QJsonObject &objJson)
{
    if (!pWidget)
        return;
    pWidget->SetDevData(ReadIdText(objJson.value("dev")), ReadIdText(objJson.value("data")));
}

quint32 ReadIdText(const QJsonValue &objValue)
{
    return objValue.toString().toUInt();
}
