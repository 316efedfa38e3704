#pragma once

// TEXT: a free text box on the flow, edited by a double click and resized
// with its node. No ports. Its text and size are saved; a size read back is
// held to MAX_SIDE pixels so a crafted file cannot ask for a huge widget.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CEditLabel;

class CFlowModelText : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    static constexpr int MAX_SIDE = 4096;

    CFlowModelText();
    ~CFlowModelText() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;
    bool resizable() const override;

    // "txt", and "height" and "width" as strings of decimal integers.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

private:
    QPointer<CEditLabel> m_pLabel;
};
