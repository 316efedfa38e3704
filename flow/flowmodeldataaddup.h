#pragma once

// ADD-UP: sums the numbers delivered to X and shows the sum; R or an empty
// X resets it to "0". Every delivery announces.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class QLabel;

class CFlowModelDataAddup : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDataAddup();
    ~CFlowModelDataAddup() override;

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
