#pragma once

// A tree that tells a single click from a double click: a single click is
// reported 200 ms after it happened, and not at all when a double click
// follows within that time. Quick single clicks report only the last one.

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeWidget>

class QTreeWidgetItem;

// One column of a tree's column table.
struct TREE_COLUMN_CFG_S
{
    int nKey;        // the owner's own numbering; not read here
    int nWidth;      // pixels; 0 hides the column
    int nTitleMsgID; // header text
};

class CTreeCommon : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CTreeCommon(QWidget *pParent = nullptr);

    void InitColumns(const TREE_COLUMN_CFG_S *pTable, int nCount);
    // Before items change while the tree is not shown: their rows are
    // measured again once, when it is, instead of at every change.
    void PostponeLayoutWhileHidden();

    static constexpr int CLICK_DELAY_MS = 200;

signals:
    void siKvItemClicked(QTreeWidgetItem *pItem, int nColumn);

protected slots:
    void slItemClicked(QTreeWidgetItem *pItem, int nColumn);
    void slItemDBClicked(QTreeWidgetItem *pItem, int nColumn);
    void slCheckTimer();

private:
    QTimer m_objClickTimer;
    // The pending item as a persistent index: an item deleted before the
    // timer runs out (the tree rebuilt) drops the click instead of dangling.
    QPersistentModelIndex m_objPendingItem;
    int m_nPendingColumn = 0;
};
