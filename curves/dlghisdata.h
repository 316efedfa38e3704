#pragma once

// Page 3 of the main window, the history data browser, before it is built.

#include "mainwin/standinpage.h"

class CDlgHisData : public CStandInPage
{
    Q_OBJECT

public:
    explicit CDlgHisData(QWidget *pParent = nullptr);

public slots:
    // The device list changed: the device choice is read again.
    void slDevListChanged();
};
