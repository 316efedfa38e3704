#pragma once

// A two-level catalogue of numbered entries (node palette, chip tool box):
// groups at the top, entries under them, each entry's number kept in a
// hidden second column. Pressing an entry reports its number.

#include <QString>
#include <QTreeWidget>

class QTreeWidgetItem;

// One group of a catalogue table.
struct TREE_GROUP_CFG_S
{
    int nGroupID;
    int nNameMsgID;
    QString strIcon; // resource path
    bool bExpanded;
};

// One entry of a catalogue table; shown under the group with its group id.
struct TREE_ENTRY_CFG_S
{
    int nGroupID;
    int nEntryID;    // reported by siItemPressed
    int nNameMsgID;
    QString strIcon; // resource path
};

class CTreeContents : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CTreeContents(QWidget *pParent = nullptr);

    // Adds the groups and their entries; entries of unknown groups are not
    // shown. Only adds: a second call adds the groups again.
    void BuildTree(const TREE_GROUP_CFG_S *pGroups, int nGroupCount, const TREE_ENTRY_CFG_S *pEntries,
                   int nEntryCount);

    // The width at which every group and entry, also those of collapsed
    // groups, shows its whole name beside a vertical scroll bar.
    int WholeNamesWidth() const;

signals:
    void siItemPressed(int nNodeID);

protected slots:
    void slItemPressed(QTreeWidgetItem *pItem, int nColumn);
};
