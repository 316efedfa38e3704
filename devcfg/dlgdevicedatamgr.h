#pragma once

// Page 0 of the main window, the data-point tables, in a first form: it
// names the device chosen in the tree. The tables come later.

#include "mainwin/standinpage.h"

class CDlgDeviceDataMgr : public CStandInPage
{
    Q_OBJECT

public:
    explicit CDlgDeviceDataMgr(QWidget *pParent = nullptr);

public slots:
    void slCurrActvDeviceChanged(quint32 nDeviceID);
    void slUserChanged();
};
