#pragma once

// Base of the nodes that turn two numbers A and B into one number R. The
// result exists only while both inputs hold a text; an input text equal to
// the stored one changes nothing.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDualMathBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Port 0 is A; every other port index is B.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

protected:
    // Writes the output with SetResult or clears it with ClearResult.
    virtual void Compute(double fA, double fB) = 0;

    void SetResult(double fR);
    void ClearResult();

private:
    QString m_strA;
    QString m_strB;
    QString m_strR;
};
