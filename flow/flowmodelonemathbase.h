#pragma once

// Base of the nodes that turn one number x into one number y. An input text
// equal to the stored one changes nothing, so a chain of these nodes stops
// re-announcing once its values settle.

#include "nodes/nodedelegatemodel.h"

class CFlowModelOneMathBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

protected:
    // Writes the output with SetResult or clears it with ClearResult.
    virtual void Compute(double fX) = 0;

    void SetResult(double fY);
    void ClearResult();
    // Recomputes from the stored input, whatever it holds, and announces.
    void Recompute();

private:
    QString m_strX;
    QString m_strY;
};
