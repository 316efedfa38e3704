#pragma once

// M/N: an M-out-of-N vote over N bit inputs (N 2 to 6); Y is "1" while at
// least M inputs hold a non-zero whole number. Every input announces.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>
#include <QPushButton>

class CFlowModelRdCtrl : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelRdCtrl();
    ~CFlowModelRdCtrl() override;

    QString caption() const override { return QStringLiteral("M/N"); }
    QString name() const override { return QStringLiteral("RdCtrl"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "all" (N) and "sel" (M) as texts.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    int Total() const { return m_nTotal; }
    int Active() const { return m_nActive; }
    QPushButton *Button() const { return m_pButton.data(); }
    // Applies a new N and M as an accepted settings dialog does: the ports
    // from N on and their connections go, and their states are forgotten.
    void SetPara(int nTotal, int nActive);

public slots:
    void slModifyPara();

private:
    enum { kMaxInputs = 6 };
    void UpdateButton();

    QString m_strY;
    bool m_abState[kMaxInputs] = {};
    int m_nTotal = 3;
    int m_nActive = 2;
    QPointer<QPushButton> m_pButton;
};
