#pragma once

// The strip under a device's data-point table: the device's data groups as
// tabs, and three views of the table (all data points, the ungrouped ones,
// those of the current group). Administrators add, delete and rename groups
// from its context menu. The bar keeps nothing but the tab texts: every
// change is reported by signal and the owner stores it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QTabBar;
class QToolBar;

class CKvGroupBar : public QWidget
{
    Q_OBJECT

public:
    explicit CKvGroupBar(QWidget *pParent = nullptr);

    // Replaces the tabs without reporting them; the view becomes the group
    // of that name when it is in the list, else all data.
    void SetGroupList(const QStringList &objGroups, const QString &strCurrGroup);

    // The current tab's text in the one-group view; empty otherwise.
    QString GetCurrGroupName() const;
    bool IsAllData() const;
    bool IsUngroupedData() const;

signals:
    void siCurrGroupChanged(bool bIsAll, bool bIsNon, QString strGroupName);
    void siUpdateGroupList(QList<QString> objAllGroups);
    // A rename, or a deletion when strNew is empty.
    void siGroupNameChanged(QString strOld, QString strNew);

protected slots:
    void slEnableGroup();
    void slGroupMoved();
    void slViewUnGroup();
    void slShowDataBarMenu(QPoint pos);
    void slCurrGroupBar(int nIndex);
    void slMenuAddGroup();
    void slMenuDelGroup();
    void slMenuRnameGroup();

private:
    void BuildDataBarMenu();
    void ReportGroupList();
    QStringList GroupNames() const;
    // The tab index carried by the triggering menu entry; -1 for none.
    int AnchorIndex() const;
    // Runs the name dialog; false when cancelled. The name comes back trimmed.
    bool AskGroupName(const QString &strInitial, QString &strName);
    // Toasts and answers false for an empty name or one already used.
    bool IsNewNameAccepted(const QString &strName);

    // The current tab's text as last seen: moving a tab or removing another
    // one shifts the current index but leaves the current group as it was.
    QString m_strCurrTabText;
    QAction *m_pGroupViewAct = nullptr;
    QAction *m_pUngroupedAct = nullptr;
    QTabBar *m_pTabBar = nullptr;
    QMenu *m_pMenu = nullptr;
    QAction *m_pAddAct = nullptr;
    QAction *m_pDelAct = nullptr;
    QAction *m_pRenameAct = nullptr;
};
