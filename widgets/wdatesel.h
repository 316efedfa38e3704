#pragma once

// A month calendar under a small tool bar that steps the shown year and
// month back and forth (between 1901 and 3099) and shows both as captions.

#include "widgets/calendarmonth.h"

#include <QDate>
#include <QWidget>

class QAction;
class QToolBar;
class ShadowCalendar;

class CWDateSel : public QWidget
{
    Q_OBJECT

public:
    explicit CWDateSel(QWidget *pParent = nullptr);

    QDate GetDate() const;
    // An invalid date changes nothing.
    void SetDate(const QDate &objDate);

    ShadowCalendar *Calendar() const { return m_pCalendar; }

protected slots:
    void slBngrLastYear();
    void slBngrNextYear();
    void slBngrLastMonth();
    void slBngrNextMonth();

private:
    void BuildUI();
    void Step(CAL_STEP_EN enStep);
    void ShowCaptions(const QDate &objDate);

    QToolBar *m_pToolBar = nullptr;
    ShadowCalendar *m_pCalendar = nullptr;
    QAction *m_pYearCaption = nullptr;
    QAction *m_pMonthCaption = nullptr;
};
