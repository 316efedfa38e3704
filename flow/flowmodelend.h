/*
 * Declares a node model that overrides the caption, port, data and widget hooks of
 * NodeDelegateModel and adds no data members, so this class has no place to keep what setInputData
 * receives.
 */
#pragma once

// END: marks the end of a chain; what arrives is ignored.

#include "nodes/nodedelegatemodel.h"

class CFlowModelEnd : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    bool captionVisible() const override;
    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;
};
