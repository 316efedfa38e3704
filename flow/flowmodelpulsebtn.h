#pragma once

// BTN-P: a click on the node's button gives a "1" pulse of the width on T
// (ms, at least 10; 100 while T is empty). The button stays disabled for
// the pulse, so a pulse is never cut or stretched by a second click.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>
#include <QPushButton>

class CFlowTimer;

class CFlowModelPulseBtn : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelPulseBtn();
    ~CFlowModelPulseBtn() override;

    QString caption() const override { return QStringLiteral("BTN-P"); }
    QString name() const override { return QStringLiteral("PulseBtn"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    int PulseWidth() const { return m_nWidthMs; }
    CFlowTimer *Timer() const { return m_pTimer; }

public slots:
    void slMakePulse();
    void slEndPulse();

private:
    QString m_strY;
    QPointer<QPushButton> m_pButton;
    int m_nWidthMs = 100;
    CFlowTimer *m_pTimer = nullptr;
};
