#pragma once

// Base of the edge-timed bit nodes (on-delay, off-delay, wipe delay, rising
// and falling pulse): a time T in ms on input 0, a bit X on input 1, one
// single-shot timer and a bit output Y. Only the exact steps 0 to 1 and 1
// to 0 are edges; the first X after creation or a reset only sets the level.

#include "nodes/nodedelegatemodel.h"

class CFlowTimer;

class CFlowModelDADBase : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDADBase();
    ~CFlowModelDADBase() override;

    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    CFlowTimer *Timer() const { return m_pTimer; }
    int TimeMs() const { return m_nT; }

protected:
    // A new X after the level is known; true when Y must be announced.
    virtual bool Compute(int nX) = 0;

    bool IsRising(int nX) const { return m_nPrevX == 0 && nX == 1; }
    bool IsFalling(int nX) const { return m_nPrevX == 1 && nX == 0; }
    int PrevX() const { return m_nPrevX; }
    void SetOutput(bool bSet) { m_strY = bSet ? QStringLiteral("1") : QStringLiteral("0"); }
    // The timer started with T unless it runs already.
    void StartIfIdle();
    // The first step of every expiry.
    void StopTimer();

protected slots:
    virtual void slTimeOut();

private:
    QString m_strY;
    int m_nPrevX = -1;
    int m_nT = -1;
    CFlowTimer *m_pTimer = nullptr;
};
