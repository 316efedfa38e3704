#pragma once

// The real-time curve manager window, as a singleton made on first use,
// before its curve panels are built.

#include <QWidget>

class CDlgRealCurveMgr : public QWidget
{
    Q_OBJECT

public:
    static CDlgRealCurveMgr *GetInstance();
    // Schedules the window for deletion when it exists.
    static void DestroyInstance();

    // Reads the curve selection of the project into the panels.
    void LoadCurveCfg();

private:
    CDlgRealCurveMgr();
};
