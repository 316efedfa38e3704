#pragma once

// Page 1 of the main window, the dashboard, in a first form: it shows
// whether the board is in edit mode. The board and its chips come later.

#include "mainwin/standinpage.h"

class CDlgSysData : public CStandInPage
{
    Q_OBJECT

public:
    explicit CDlgSysData(QWidget *pParent = nullptr);

    // After a profile is opened: leaves edit mode.
    void ReloadProfile();

public slots:
    // true enters edit mode, false returns to run mode.
    void slOperModeChaned(bool bIsEditing);
};
