#pragma once

// Five counters summing up the alarm table at a glance: Total, Pending,
// Major, Minor and Tip. Recounts whenever the core services report a change
// of the table; a double-click on Pending confirms every active alarm after
// a question. It is the base of the dashboard's alarm indicator chip.

#include "widgets/colorbutton.h"

class CAlarmWin : public ColorButton
{
    Q_OBJECT

public:
    explicit CAlarmWin(QWidget *pParent = nullptr);
    ~CAlarmWin() override;

    ColorButton *TotalButton() const { return m_pTotal; }
    ColorButton *PendingButton() const { return m_pPending; }
    ColorButton *MajorButton() const { return m_pMajor; }
    ColorButton *MinorButton() const { return m_pMinor; }
    ColorButton *TipButton() const { return m_pTip; }

signals:
    // Only ever 0 here: every unconfirmed alarm.
    void siAlarmConfirm(quint32 nAlarmID);

protected slots:
    void slAlarmsUpdate();
    void slConfirmAlarm();

private:
    ColorButton *NewCounter(int nCaptionMsgID, const QColor &objColor);

    ColorButton *m_pTotal = nullptr;
    ColorButton *m_pPending = nullptr;
    ColorButton *m_pMajor = nullptr;
    ColorButton *m_pMinor = nullptr;
    ColorButton *m_pTip = nullptr;
};
