#pragma once

// The "Channel Message" window as the main window holds it: docked under the
// pages or popped out on its Dock switch. It stands in for the frame log
// until that is built here; the main window relies only on what it has now.

#include <QWidget>

class QAction;
class QPlainTextEdit;

class CDlgLinkFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgLinkFrame(QWidget *pParent = nullptr);

    // The base behaviour, then siWindVisible with the same value.
    void setVisible(bool visible) override;

signals:
    // true: pop out into a window of its own; false: dock again.
    void siCtrlWindPopup(bool bIsPop);
    void siWindVisible(bool bIsVisible);

public slots:
    void slCtrlWindPop();

private:
    void BuildUI();

    QPlainTextEdit *m_pTextView = nullptr;
    QAction *m_pDockAction = nullptr;
};
