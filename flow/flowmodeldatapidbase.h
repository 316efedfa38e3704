#pragma once

// Base of the PID nodes: set point SP, process value PV and the gains Kp, Ki,
// Kd in, the control output Y out. The controller steps once per PV value;
// the step interval is whatever the upstream node delivers PV at.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDataPIDBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Stores the text by port; only a PV arrival steps and announces.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override { return nullptr; }

    double PrevError() const { return m_fPrevError; }
    double ErrorSum() const { return m_fErrorSum; }

protected:
    // One controller step; true when Y was computed anew.
    virtual bool Compute() = 0;

    // The PID sum u for the current inputs, stepping the error state. False
    // with the state reset when an input is empty; false with the state kept
    // when the step is not finite (one inf or nan must not poison the
    // controller for ever).
    bool Step(double &fU, double &fPV);
    void SetOutput(double fY);

private:
    QString m_strY;
    QString m_astrIn[5];
    double m_fPrevError = 0.0;
    double m_fErrorSum = 0.0;
};
