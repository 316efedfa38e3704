#pragma once

// The timer node's body: a period (count and unit) and a run switch. It
// emits siTimerEvent at once when switched on and then once per period.
// Millisecond periods are the Qt timer's own; longer ones are checked once a
// second against an elapsed clock, so periods up to 360 days work.

#include <QElapsedTimer>
#include <QWidget>

class QComboBox;
class QSpinBox;
class QTimer;
class SwitchButton;

class CWidgetTimer : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetTimer(QWidget *pParent = nullptr);

    int GetValue() const;
    QString GetUnit() const;
    bool IsRunning() const;
    void SetValue(int nValue);
    // An unknown unit text selects "ms".
    void SetUnit(const QString &strUnit);
    void SetRunning(bool bRunning);

    // The period in milliseconds for a count and a unit; 0 for an unknown unit.
    static qint64 PeriodMs(int nCount, const QString &strUnit);
    // The allowed count range of a unit ("ms" for an unknown one).
    static void UnitRange(const QString &strUnit, int &nMin, int &nMax);

    QSpinBox *CountBox() const { return m_pCountBox; }
    QComboBox *UnitBox() const { return m_pUnitBox; }
    SwitchButton *RunSwitch() const { return m_pRunSwitch; }
    QTimer *TickTimer() const { return m_pTickTimer; }

signals:
    void siTimerEvent();

public slots:
    void slCtrlTimerState();
    void slUnitChanged();
    void slTimer();

private:
    void BuildUI();

    QSpinBox *m_pCountBox = nullptr;
    QComboBox *m_pUnitBox = nullptr;
    SwitchButton *m_pRunSwitch = nullptr;
    QTimer *m_pTickTimer = nullptr;
    QElapsedTimer m_objElapsed;
};
