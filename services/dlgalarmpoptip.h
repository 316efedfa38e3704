#pragma once

// The frameless, always-on-top window that announces a new major alarm: a
// black title band, the alarm text on a frame flashing between yellow and
// red every 600 ms, and OK, which hides it and reports siConfirmed so the
// main window deletes it and builds a new one for the next alarm. OK
// confirms nothing in the alarm table. While the alarm database cannot
// record alarms, a band under the text says so: this window stays on top of
// everything, so the main window's toast about it could not be read.
// A modal dialog open before or after it never keeps OK from answering:
// the pop-up then belongs to the topmost modal window, which does not block
// its own.

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

class CDlgAlarmPopTip : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgAlarmPopTip(QWidget *pParent = nullptr);
    ~CDlgAlarmPopTip() override;

    // The alarm text, replacing the one shown, with the band about the alarm
    // database when the core services cannot record alarms now.
    void SetTipText(const QString &strText);
    QString TipText() const;
    // The band's text; hidden while strFile is empty.
    void SetStoreProblem(const QString &strFile);
    QLabel *StoreProblemLabel() const { return m_pStoreProblem; }
    QPushButton *OkButton() const { return m_pOkBtn; }
    QTimer *FlashTimer() const { return m_pTimer; }
    bool IsFlashRed() const { return m_bFlash; }

signals:
    void siConfirmed();

protected:
    bool event(QEvent *pEvent) override;

public slots:
    void slHideMe();
    void slTimer();

private:
    // Hands the window to the topmost modal window, over it.
    void StayAnswerable();

    QLabel *m_pMessage = nullptr;
    bool m_bFlash = false;
    QLabel *m_pStoreProblem = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QTimer *m_pTimer = nullptr;
};
