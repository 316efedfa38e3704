#pragma once

// Page 2 of the main window, the alarm page, before the alarm records are
// built.

#include "mainwin/standinpage.h"

class CDlgAlarmData : public CStandInPage
{
    Q_OBJECT

public:
    explicit CDlgAlarmData(QWidget *pParent = nullptr);
};
