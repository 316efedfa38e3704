#pragma once

// Picks a start and a stop date-time (or, with the dates hidden, two times
// of day), keeping the start never after the stop. Each side has its own
// year and month tool bar, calendar and time boxes.

#include "devcfg/datetimerangerules.h"

#include <QDateTime>
#include <QDialog>

class CWTimeSel;
class QAction;
class QGroupBox;
class QToolBar;
class ShadowCalendar;

class CDateTimeRangeSel : public QDialog
{
    Q_OBJECT

public:
    explicit CDateTimeRangeSel(QWidget *pParent = nullptr);
    ~CDateTimeRangeSel() override;

    void GetDateTimeRange(QDateTime &objBngr, QDateTime &objStop) const;
    void GetTimeRange(QTime &objBngr, QTime &objStop) const;
    // Sets both times unless, on equal dates, the stop comes before the
    // start (or either time is invalid); then nothing changes.
    void SetTimeRange(const QTime &objBngr, const QTime &objStop);
    void SetDateVisible(bool bVisible);

protected slots:
    void slBngrLastYear();
    void slBngrLastMonth();
    void slBngrNextYear();
    void slBngrNextMonth();
    void slStopLastYear();
    void slStopLastMonth();
    void slStopNextYear();
    void slStopNextMonth();
    void slBngrDayChanged();
    void slStopDayChanged();
    void slBngrTimeChanged();
    void slStopTimeChanged();

private:
    // One side of the dialog: start or stop.
    struct SIDE_S
    {
        QToolBar *pToolBar = nullptr;
        QAction *pYearCaption = nullptr;
        QAction *pMonthCaption = nullptr;
        ShadowCalendar *pCalendar = nullptr;
        CWTimeSel *pTimeSel = nullptr;
    };

    void BuildUI();
    QGroupBox *BuildSide(SIDE_S &stSide, int nTitleMsgID, const QTime &objTime);
    void ConnectSide(SIDE_S &stSide, void (CDateTimeRangeSel::*pLastYear)(),
                     void (CDateTimeRangeSel::*pNextYear)(), void (CDateTimeRangeSel::*pLastMonth)(),
                     void (CDateTimeRangeSel::*pNextMonth)());
    DATE_TIME_RANGE_S Range() const;
    // Shows a range the rules returned: calendars, captions and times.
    void ShowRange(const DATE_TIME_RANGE_S &stRange);
    void StepBngr(CAL_STEP_EN enStep);
    void StepStop(CAL_STEP_EN enStep);

    SIDE_S m_stBngr;
    SIDE_S m_stStop;
};
