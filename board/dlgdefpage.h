#pragma once

// The custom menu: which of the main window's five pages are built, and in
// which order, from the next start on. Two fast choices serve a debugging
// engineer (the data page alone) and a maintainer (dashboard first).

#include <QDialog>
#include <QList>
#include <QString>

class QGridLayout;

struct DEF_PAGE_ITEM_S
{
    int nPageID;
    int nNameMsgID;
    int nDescMsgID;
    QString strIcon;
    QString strColor;
};

class CDlgDefPage : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgDefPage(QWidget *pParent = nullptr);

    // The five pages in the menu's order; nCount receives 5.
    static const DEF_PAGE_ITEM_S *GetPageTable(int &nCount);

    const QList<int> &GetSelection() const { return m_lstSelected; }
    QGridLayout *GetSelectedGrid() const { return m_pSelectedGrid; }
    QGridLayout *GetAllGrid() const { return m_pAllGrid; }

    void AddSelectedPage(int nPageID);

public slots:
    void slSelectedDebuger();
    void slSelectedUser();
    void slClearSelected();
    void slSelectOnePage();
    void slSavePages();

private:
    void BuildUI();

    QGridLayout *m_pSelectedGrid = nullptr;
    QGridLayout *m_pAllGrid = nullptr;
    QList<int> m_lstSelected;
};
