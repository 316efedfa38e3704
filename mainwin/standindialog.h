#pragma once

// A dialog or tool window whose real content is not built yet: the menu
// entry's icon and text with an OK button, so the entry opens something the
// user recognises. Shown modally for a dialog, as a window for a tool window.

#include <QDialog>

class CStandInDialog : public QDialog
{
    Q_OBJECT

public:
    CStandInDialog(const QString &strIcon, int nTitleMsg, QWidget *pParent = nullptr);
};
