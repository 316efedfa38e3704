#pragma once

// Base of the device read nodes (AI, DI): each non-empty value on the
// trigger input reads the bound point's current value through the device
// agent and announces it. The node never polls on its own.

#include "flow/widgetdevdata.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CFlowModelDevDataBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDevDataBase();
    ~CFlowModelDevDataBase() override;

    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "dev" and "data": the bound ids as decimal texts, "0" when unbound.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    CWidgetDevData *Widget() const { return m_pWidget.data(); }

protected:
    // The output text for the value read (empty when nothing was read).
    virtual QString OutputFor(const QString &strRead) const = 0;

private:
    QPointer<CWidgetDevData> m_pWidget;
    QString m_strValue;
};
