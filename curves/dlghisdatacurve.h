#pragma once

// The history-curve viewer window, as a singleton made on first use, before
// its curves are built.

#include <QWidget>

class CDlgHisDataCurve : public QWidget
{
    Q_OBJECT

public:
    static CDlgHisDataCurve *GetInstance();
    // Schedules the window for deletion when it exists.
    static void DestroyInstance();

private:
    CDlgHisDataCurve();
};
