#pragma once

// Base of the bit gates and flip-flops: bits X1 and X2 in, one bit Y out.
// Every delivery to X1 or X2 computes Y and announces it, changed or not.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDigitalBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Ports 0 and 1 are X1 and X2; other ports are ignored.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

protected:
    // Writes Y from X1 and X2.
    virtual void Compute() = 0;
    // One input (NOT) or two.
    virtual unsigned int InputCount() const { return 2; }
    // Flip-flops name their inputs S and R.
    virtual bool SetResetCaptions() const { return false; }

    const QString &InputX1() const { return m_strX1; }
    const QString &InputX2() const { return m_strX2; }
    QString &OutputY() { return m_strY; }

private:
    QString m_strY;
    QString m_strX1;
    QString m_strX2;
};
