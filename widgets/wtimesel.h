#pragma once

// Hour, minute and second boxes in a row; siTimeChanged comes when editing
// one of them finishes, not on every step.

#include <QTime>
#include <QWidget>

class QSpinBox;

class CWTimeSel : public QWidget
{
    Q_OBJECT

public:
    explicit CWTimeSel(QWidget *pParent = nullptr);
    ~CWTimeSel() override;

    QTime GetTime() const;
    // An invalid time changes nothing.
    void SetTime(const QTime &objTime);

    QSpinBox *HourBox() const { return m_pHour; }
    QSpinBox *MinuteBox() const { return m_pMinute; }
    QSpinBox *SecondBox() const { return m_pSecond; }

signals:
    void siTimeChanged();

private:
    void BuildUI();

    QSpinBox *m_pHour = nullptr;
    QSpinBox *m_pMinute = nullptr;
    QSpinBox *m_pSecond = nullptr;
};
