#pragma once

// SIGINT and SIGTERM, turned into a signal of the GUI thread so that a
// headless run ends through the normal shut-down (threads stopped,
// parameters saved, log closed) instead of dying on the spot.

#include <QObject>

class QSocketNotifier;

class CQuitSignalNotifier : public QObject
{
    Q_OBJECT

public:
    // Catches both signals from here on; main calls it first of all, so a
    // signal during start-up is kept for the shut-down instead of killing
    // the process. A second call does nothing.
    static void CatchQuitSignals();
    // Whether SIGINT or SIGTERM has arrived since CatchQuitSignals; start-up
    // asks at its safe points, where no event loop would report it.
    static bool IsQuitRequested();
    // When the first of them arrived, in nanoseconds of the monotonic
    // clock; 0 before.
    static qint64 QuitSignalNsecs();

    // One per process. Reports every signal as siQuitRequested in its
    // thread, one that arrived before it existed as well.
    explicit CQuitSignalNotifier(QObject *pParent = nullptr);
    ~CQuitSignalNotifier() override;

signals:
    void siQuitRequested();

private slots:
    void slSignalArrived();

private:
    QSocketNotifier *m_pNotifier = nullptr;
};
