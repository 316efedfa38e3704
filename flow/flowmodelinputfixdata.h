#pragma once

// DATA: a fixed number typed into the node, sent on when edited and again
// whenever its input is triggered. The text goes out exactly as typed
// ("3.50" stays "3.50"). The number and the node's name are saved.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CWidgetFixedData;

class CFlowModelInputFixData : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelInputFixData();
    ~CFlowModelInputFixData() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Any text on the input, the empty one included, re-sends the value.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "d_name" and "number", both strings.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

private slots:
    void slDataChanged();

private:
    QString m_strValue;
    QPointer<CWidgetFixedData> m_pWidget;
};
