/*
 * Declares a node with one bit input and one decimal output, whose value changes only when a
 * trigger arrives.
 */
#pragma once

// RAND: every non-empty trigger draws a new integer from 0 to 9999.

#include "nodes/nodedelegatemodel.h"

class CFlowModelRandom : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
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
    // The last draw as text. An empty trigger leaves it as it is, so the earlier number stays
    // readable.
    QString m_strY;
};
