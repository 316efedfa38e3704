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
    // One per process: it owns the handlers of both signals.
    explicit CQuitSignalNotifier(QObject *pParent = nullptr);
    ~CQuitSignalNotifier() override;

signals:
    void siQuitRequested();

private slots:
    void slSignalArrived();

private:
    QSocketNotifier *m_pNotifier = nullptr;
};
