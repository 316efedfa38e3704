#pragma once

// The timer of the timed flow nodes (delays, pulses, wait). In normal runs
// it is a Qt timer; tests switch every flow timer to a manual clock and move
// it forward, so edges at 0, 200 and 400 ms are checked exactly and without
// waiting.

#include <QObject>

class QTimer;

class CFlowTimer : public QObject
{
    Q_OBJECT

public:
    explicit CFlowTimer(QObject *pParent = nullptr);
    ~CFlowTimer() override;

    void setSingleShot(bool bSingleShot);
    bool isSingleShot() const { return m_bSingleShot; }
    void setInterval(int nMs);
    int interval() const { return m_nIntervalMs; }
    // Restarts with the current interval.
    void start();
    void start(int nMs);
    void stop();
    bool isActive() const;

    // Tests: from now on timers started run on the manual clock; false
    // returns every timer to Qt timers (running manual ones stop).
    static void SetManual(bool bManual);
    static bool IsManual();
    // Tests: moves the manual clock forward by nMs, firing every due timer
    // in time order (timers started by a timeout within the step fire too).
    static void Advance(qint64 nMs);
    // Milliseconds of the manual clock since SetManual(true).
    static qint64 ManualNow();

signals:
    void timeout();

private:
    void fire();

    QTimer *m_pTimer = nullptr;
    bool m_bSingleShot = false;
    int m_nIntervalMs = 0;
    bool m_bManualActive = false;
    qint64 m_nDueMs = 0;
    quint64 m_nOrder = 0;
};
