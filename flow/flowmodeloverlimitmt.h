#pragma once

// H/L: raises "1" when X passes above H or below L and drops it to "0"
// only once X is back inside by the dead band DB; a value that changes no
// alarm announces nothing.

#include "nodes/nodedelegatemodel.h"

class CFlowModelOverLimitMt : public QtNodes::NodeDelegateModel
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
    // Sets one alarm flag, writes Y to match and announces it.
    void SetAlarm(bool &bFlag, bool bRaised);

    QString m_strY;
    QString m_strH;
    QString m_strL;
    QString m_strDB;
    bool m_bHighAlarm = false;
    bool m_bLowAlarm = false;
};
