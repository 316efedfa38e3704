#pragma once

// WAIT: holds the latest A and D values for T ms (counted in 100 ms steps,
// shown on a progress bar) and then releases them; values arriving during
// a wait replace the held ones and leave with them. T of 100 or less passes
// values straight through.

#include "nodes/nodedelegatemodel.h"

#include "widgets/progresscolor.h"

#include <QPointer>

class CFlowTimer;

class CFlowModelWait : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelWait();
    ~CFlowModelWait() override;

    QString caption() const override { return QStringLiteral("WAIT"); }
    QString name() const override { return QStringLiteral("mp_wait"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    CFlowTimer *Timer() const { return m_pTimer; }
    ProgressColor *Progress() const { return m_pProgress.data(); }

public slots:
    void slDelayComing();

private:
    void SetProgress(double fPercent);
    void EndWait();

    QPointer<ProgressColor> m_pProgress;
    QString m_strA;
    QString m_strD;
    int m_nElapsedMs = 0;
    int m_nWaitMs = 0;
    CFlowTimer *m_pTimer = nullptr;
};
