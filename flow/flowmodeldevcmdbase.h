#pragma once

// Base of the device write nodes (AO, DO): every non-empty value on X is
// written to the bound point through the device agent, the same value again
// too. Nothing is written before the node is ready, so loading a flow never
// writes to a device.

#include "flow/widgetdevdata.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CFlowModelDevCMDBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDevCMDBase();
    ~CFlowModelDevCMDBase() override;

    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "dev" and "data": the bound ids as decimal texts, "0" when unbound.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    CWidgetDevData *Widget() const { return m_pWidget.data(); }

protected:
    // Writes a non-empty text unchanged.
    virtual void Compute(const QString &strValue);

private:
    QPointer<CWidgetDevData> m_pWidget;
};
