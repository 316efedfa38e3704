#pragma once

// ALARM: a lamp that lights while its input is exactly "1". Purely visual:
// it raises nothing in the alarm system and announces nothing.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class QLabel;

class CFlowModelTagAlarm : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    static constexpr int LAMP_SIDE = 48;

    CFlowModelTagAlarm();
    ~CFlowModelTagAlarm() override;

    bool captionVisible() const override;
    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    bool isLit() const { return m_bLit; }

private:
    void ShowLamp(bool bOn);

    QPointer<QLabel> m_pLamp;
    bool m_bLit = false;
};
