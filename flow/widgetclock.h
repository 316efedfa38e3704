#pragma once

// The clock node's body: an alarm that fires once at a date and time
// (Single) or every N days at a time of day (Cycle). The target is checked
// once a second against the program clock, so a clock that slept past
// several Cycle targets catches up one per second.

#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class SwitchButton;

class CWidgetClock : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetClock(QWidget *pParent = nullptr);

    QString GetDate() const;
    QString GetTime() const;
    int GetCycleDays() const;
    bool IsOn() const;
    bool IsCycle() const;
    // Stored as given: they come from the dialogs or a saved flow and are
    // checked when the clock is switched on.
    void SetDate(const QString &strDate);
    void SetTime(const QString &strTime);
    // Outside 1 to 400 gives 1.
    void SetCycleDays(int nDays);
    void SetCycle(bool bCycle);
    void SetOn(bool bOn);

    QDateTime Target() const { return m_objTarget; }
    // The first target when a clock is switched on at objNow; invalid when
    // a text does not parse.
    static QDateTime FirstTarget(bool bCycle, const QString &strDate, const QString &strTime, int nCycleDays,
                                 const QDateTime &objNow);

    SwitchButton *OnSwitch() const { return m_pOnSwitch; }
    SwitchButton *ModeSwitch() const { return m_pModeSwitch; }
    QPushButton *DateButton() const { return m_pDateButton; }
    QPushButton *TimeButton() const { return m_pTimeButton; }
    QSpinBox *CycleBox() const { return m_pCycleBox; }
    QTimer *TickTimer() const { return m_pTickTimer; }

signals:
    void siTimerEvent();

public slots:
    void slCtrlClockState();
    void slTypeChanged();
    void slTimer();
    void slSelectDate();
    void slSelectTime();

private:
    void BuildUI();
    void LockControls(bool bLocked);

    SwitchButton *m_pOnSwitch = nullptr;
    SwitchButton *m_pModeSwitch = nullptr;
    QPushButton *m_pDateButton = nullptr;
    QPushButton *m_pTimeButton = nullptr;
    QLabel *m_pCycleLabel = nullptr;
    QSpinBox *m_pCycleBox = nullptr;
    QTimer *m_pTickTimer = nullptr;
    QDateTime m_objTarget;
};
