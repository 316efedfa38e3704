#pragma once

// Base of the comparators: numbers A, B (and C) in, a true output T and a
// false output F. Only the output that now carries a value is announced;
// every delivery compares again and announces, even when nothing changed.

#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CWidgetDrct;

class CFlowModelCmpBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelCmpBase();
    ~CFlowModelCmpBase() override;

    // Two inputs A and B, outputs T and F.
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Ports 0, 1 and 2 are A, B and C; other ports are ignored.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    // "1" on T while the condition holds, "0" on F while it fails, else empty.
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // -1 no result, 0 the condition holds, 1 it fails.
    int State() const { return m_nState; }

protected:
    virtual int Compute() = 0;

    // Three inputs instead of two, with the taller indicator.
    void UseThreeInputs();

    const QString &InputA() const { return m_strA; }
    const QString &InputB() const { return m_strB; }
    const QString &InputC() const { return m_strC; }

private:
    int m_nState = -1;
    QString m_strA;
    QString m_strB;
    QString m_strC;
    unsigned int m_nInputs = 2;
    QPointer<CWidgetDrct> m_pDrct;
};
