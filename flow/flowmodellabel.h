#pragma once

// TAG: shows the text delivered to it on the node. Its label exists from
// the first embeddedWidget call; a text that arrives earlier is dropped.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class QLabel;

class CFlowModelLabel : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    ~CFlowModelLabel() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private:
    QPointer<QLabel> m_pLabel;
};
