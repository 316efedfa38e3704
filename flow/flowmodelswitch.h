#pragma once

// SWITCH: a toggle on the node that produces a bit, "0" at creation. Its
// position is not saved.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class SwitchButton;

class CFlowModelSwitch : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelSwitch();
    ~CFlowModelSwitch() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // No inputs: nothing to do.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private slots:
    void slSwitchCtrl();

private:
    QString m_strY = QStringLiteral("0");
    QPointer<SwitchButton> m_pSwitch;
};
