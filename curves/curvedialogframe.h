#pragma once

// The frame both curve settings dialogs share: a two-column argument table
// above an OK and a Cancel button.

class CKvTableWidget;
class QDialog;
class QPushButton;

struct CURVE_DIALOG_FRAME_S
{
    CKvTableWidget *pTable = nullptr;
    QPushButton *pOk = nullptr;
    QPushButton *pCancel = nullptr;
};

CURVE_DIALOG_FRAME_S BuildCurveDialogFrame(QDialog *pDialog, int nRows, const int *pLabelMsgIDs);
