#pragma once

// EventCount: counts the non-empty texts delivered to X (not rising edges)
// as an unsigned 32-bit count that wraps to 0; R resets it. Every delivery
// announces.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class QLabel;

class CFlowModelEventCount : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelEventCount();
    ~CFlowModelEventCount() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private:
    QString m_strY;
    QPointer<QLabel> m_pLabel;
};
