#pragma once

// The 70-pixel band at the top of the main window: one tab per listed page
// and, at the right, the edit button with which an administrator switches
// the dashboard between run and edit mode. The application's toast lives on
// it, so toasts show only while the band does.

#include <QList>
#include <QWidget>

class CTabRow;
class QPushButton;

class CWTitleWidget : public QWidget
{
    Q_OBJECT

public:
    // objPageList is the window's cleaned page list (CleanPageList), so tab
    // positions are page-list positions.
    explicit CWTitleWidget(const QList<int> &objPageList, QWidget *pParent = nullptr);

    // Shows the edit button when asked to and the user is an administrator;
    // hides it otherwise.
    void SetEditVisible(bool bShow);

signals:
    // The chosen tab's index, on every click, the current tab included.
    void turnPage(int current_page);
    void siEditing(bool bIsEditing);

public slots:
    // From the edit button, and with false after a profile is opened.
    void slEditStateChanged(bool bIsEditing);

private:
    CTabRow *m_pTabs = nullptr;
    QList<int> m_objPageList;
    QPushButton *m_pEditBtn = nullptr;
};
