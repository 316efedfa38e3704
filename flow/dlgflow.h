#pragma once

// Page 4 of the main window, the logic-flow editor, before it is built.

#include "mainwin/standinpage.h"

class CDlgFlow : public CStandInPage
{
    Q_OBJECT

public:
    explicit CDlgFlow(QWidget *pParent = nullptr);

    // Asks to save a modified flow file; true when the user cancelled.
    // Nothing is edited here yet, so nothing is asked.
    bool CheckClose(bool bWithCancel);
    void ReloadFlowFile();

public slots:
    void slUserChanged();
};
