/*
 * Shows the group tabs and the two view buttons, and turns clicks, drags and menu entries into
 * signals for the owner. The view is held in the widgets themselves: the group button separates
 * all data from the grouped views, and an enabled tab bar stands for the one-group view. Enabled
 * states are therefore data, and have to be set before GetCurrGroupName is read. The constructor
 * selects no view, so SetGroupList must run first to bring these states in line. m_strCurrTabText
 * filters out index changes that leave the same group current.
 */
#include "devcfg/kvgroupbar.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgoneedit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

namespace {

constexpr int MSG_ENTER_NAME = 933;

} // namespace

CKvGroupBar::CKvGroupBar(QWidget *pParent) : QWidget(pParent)
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setIconSize(QSize(28, 28));
    pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    m_pUngroupedAct = pToolBar->addAction(QIcon(":/img/help"), GetMsgText(MSG_UNGROUPED_DATA));
    m_pUngroupedAct->setCheckable(true);
    // Both buttons use triggered, which setChecked does not emit, so code can set the check marks
    // without re-entering the slots.
    connect(m_pUngroupedAct, &QAction::triggered, this, &CKvGroupBar::slViewUnGroup);
    m_pGroupViewAct = pToolBar->addAction(QIcon(":/img/filterdata"), GetMsgText(MSG_GROUP_VIEW_MODE));
    m_pGroupViewAct->setCheckable(true);
    connect(m_pGroupViewAct, &QAction::triggered, this, &CKvGroupBar::slEnableGroup);

    m_pTabBar = new QTabBar(this);
    m_pTabBar->setFixedHeight(28);
    m_pTabBar->setMovable(true);
    m_pTabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTabBar->setShape(QTabBar::TriangularSouth);
    connect(m_pTabBar, &QTabBar::customContextMenuRequested, this, [this](const QPoint &objPos) {
        slShowDataBarMenu(m_pTabBar->mapTo(this, objPos));
    });
    connect(m_pTabBar, &QTabBar::currentChanged, this, &CKvGroupBar::slCurrGroupBar);
    connect(m_pTabBar, &QTabBar::tabMoved, this, &CKvGroupBar::slGroupMoved);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CKvGroupBar::slShowDataBarMenu);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTabBar);
    pLayout->addStretch();
    pLayout->addWidget(pToolBar);
}

QStringList CKvGroupBar::GroupNames() const
{
    QStringList objNames;
    for (int i = 0; i < m_pTabBar->count(); ++i)
        objNames << m_pTabBar->tabText(i);
    return objNames;
}

void CKvGroupBar::SetGroupList(const QStringList &objGroups, const QString &strCurrGroup)
{
    // Clearing and refilling would otherwise fire currentChanged for each interim tab and report
    // groups nobody chose.
    m_pTabBar->blockSignals(true);
    while (m_pTabBar->count() > 0)
        m_pTabBar->removeTab(0);
    for (const QString &strGroup : objGroups)
        m_pTabBar->addTab(strGroup);
    m_pTabBar->blockSignals(false);
    // After refilling, the first tab is current, and its text is noted here because the blocked
    // signals kept slCurrGroupBar from doing so.
    m_strCurrTabText = m_pTabBar->tabText(m_pTabBar->currentIndex());

    // An empty or unknown name gives -1 and so the all-data view.
    const int nIndex = strCurrGroup.isEmpty() ? -1 : objGroups.indexOf(strCurrGroup);
    if (nIndex >= 0) {
        m_pGroupViewAct->setChecked(true);
        // For index 2 this fires currentChanged, and slCurrGroupBar reports the group if the tabs
        // are still enabled from the previous view. For index 0 nothing fires, as that tab is
        // already current.
        m_pTabBar->setCurrentIndex(nIndex);
    } else {
        m_pGroupViewAct->setChecked(false);
    }
    // Called by hand because setChecked triggers nothing; it applies the enabled states and sends
    // the final view, even when the tab change above has already reported it.
    slEnableGroup();
}

QString CKvGroupBar::GetCurrGroupName() const
{
    // The tab bar is disabled in the all-data and ungrouped views, so a current tab alone does not
    // mean its group is shown. An index of -1 means there are no tabs.
    if (!m_pTabBar->isEnabled() || m_pTabBar->currentIndex() < 0)
        return QString();
    return m_pTabBar->tabText(m_pTabBar->currentIndex());
}

bool CKvGroupBar::IsAllData() const
{
    return !m_pGroupViewAct->isChecked();
}

bool CKvGroupBar::IsUngroupedData() const
{
    return m_pUngroupedAct->isEnabled() && m_pUngroupedAct->isChecked();
}

void CKvGroupBar::slEnableGroup()
{
    const bool bGroupView = m_pGroupViewAct->isChecked();
    // Must come before the emit below, since GetCurrGroupName answers with an empty name while the
    // tabs are disabled.
    m_pTabBar->setEnabled(bGroupView);
    m_pUngroupedAct->setEnabled(bGroupView);
    // Switching the group view on or off drops the ungrouped view, so grouping starts with the
    // current tab.
    m_pUngroupedAct->setChecked(false);
    if (bGroupView)
        emit siCurrGroupChanged(false, false, GetCurrGroupName());
    else
        emit siCurrGroupChanged(true, false, QString());
}

void CKvGroupBar::slViewUnGroup()
{
    if (m_pUngroupedAct->isChecked()) {
        m_pTabBar->setEnabled(false);
        emit siCurrGroupChanged(false, true, QString());
    } else {
        // Enabled first for the same reason as in slEnableGroup; the tab that was current before
        // the ungrouped view is reported again.
        m_pTabBar->setEnabled(true);
        emit siCurrGroupChanged(false, false, GetCurrGroupName());
    }
}

void CKvGroupBar::slCurrGroupBar(int nIndex)
{
    // With the last tab removed the index is -1 and the text empty, which counts as a change and
    // reports an empty group name.
    const QString strText = m_pTabBar->tabText(nIndex);
    if (strText == m_strCurrTabText)
        return;
    m_strCurrTabText = strText;
    // While the tabs are disabled the new text is only remembered; the group is announced when the
    // one-group view returns.
    if (m_pTabBar->isEnabled())
        emit siCurrGroupChanged(false, false, strText);
}

void CKvGroupBar::slGroupMoved()
{
    ReportGroupList();
}

void CKvGroupBar::ReportGroupList()
{
    emit siUpdateGroupList(GroupNames());
}

void CKvGroupBar::BuildDataBarMenu()
{
    m_pMenu = new QMenu(this);
    m_pAddAct = m_pMenu->addAction(QIcon(":/img/add"), GetMsgText(MSG_ADD_GROUP));
    m_pDelAct = m_pMenu->addAction(QIcon(":/img/clear"), GetMsgText(MSG_DEL_GROUP));
    m_pRenameAct = m_pMenu->addAction(QIcon(":/img/editing"), GetMsgText(MSG_RENAME_GROUP));
    connect(m_pAddAct, &QAction::triggered, this, &CKvGroupBar::slMenuAddGroup);
    connect(m_pDelAct, &QAction::triggered, this, &CKvGroupBar::slMenuDelGroup);
    connect(m_pRenameAct, &QAction::triggered, this, &CKvGroupBar::slMenuRnameGroup);
}

void CKvGroupBar::slShowDataBarMenu(QPoint pos)
{
    if (GetUserType() != USER_TYPE_ADMIN)
        return;
    if (m_pMenu == nullptr)
        BuildDataBarMenu();
    // Both the bar and its tab bar ask for the menu; positions arrive in the
    // bar's coordinates and are looked up in the tab bar's.
    const QPoint objTabPos = m_pTabBar->mapFrom(this, pos);
    const int nTab = m_pTabBar->tabAt(objTabPos);
    // With the tabs disabled, a click on a tab counts as a click beside them: only adding is
    // offered, at the end.
    if (nTab >= 0 && m_pTabBar->isEnabled()) {
        for (QAction *pAction : {m_pAddAct, m_pDelAct, m_pRenameAct}) {
            pAction->setEnabled(true);
            pAction->setData(nTab);
        }
    } else {
        m_pAddAct->setEnabled(true);
        m_pAddAct->setData(m_pTabBar->count());
        m_pDelAct->setEnabled(false);
        m_pRenameAct->setEnabled(false);
    }
    m_pMenu->exec(m_pTabBar->mapToGlobal(objTabPos));
}

int CKvGroupBar::AnchorIndex() const
{
    const auto *pAction = qobject_cast<const QAction *>(sender());
    // sender() is set only while a slot runs on a signal, so a direct call of a menu slot ends
    // here and does nothing.
    if (pAction == nullptr)
        return -1;
    bool bOk = false;
    const int nIndex = pAction->data().toInt(&bOk);
    return bOk ? nIndex : 0;
}

bool CKvGroupBar::AskGroupName(const QString &strInitial, QString &strName)
{
    CDlgOneEdit objDialog(GetMsgText(MSG_ENTER_NAME), strInitial, this);
    if (ExecDialog(&objDialog) != QDialog::Accepted)
        return false;
    strName = objDialog.GetValue().toString().trimmed();
    return true;
}

bool CKvGroupBar::IsNewNameAccepted(const QString &strName)
{
    // An empty name must never reach siGroupNameChanged as a new name, because there it means
    // deletion.
    if (strName.isEmpty()) {
        ShowToast(GetMsgText(MSG_EMPTY_NAME));
        return false;
    }
    if (GroupNames().contains(strName)) {
        ShowToast(GetMsgText(MSG_SAME_NAME));
        return false;
    }
    return true;
}

void CKvGroupBar::slMenuAddGroup()
{
    const int nAnchor = AnchorIndex();
    if (nAnchor < 0)
        return;
    QString strName;
    if (!AskGroupName(QString(), strName) || !IsNewNameAccepted(strName))
        return;
    // Right after the tab the menu was opened on; appended when opened away
    // from the tabs (the anchor is then the tab count).
    const int nInsertAt = qMin(nAnchor + 1, m_pTabBar->count());
    m_pTabBar->insertTab(nInsertAt, strName);
    ReportGroupList();
}

void CKvGroupBar::slMenuDelGroup()
{
    const int nAnchor = AnchorIndex();
    if (nAnchor < 0 || nAnchor >= m_pTabBar->count())
        return;
    // Sent while the tab still exists: its text is needed, and removing the current tab makes
    // slCurrGroupBar announce the next group, which should follow the deletion.
    emit siGroupNameChanged(m_pTabBar->tabText(nAnchor), QString());
    m_pTabBar->removeTab(nAnchor);
    ReportGroupList();
}

void CKvGroupBar::slMenuRnameGroup()
{
    const int nAnchor = AnchorIndex();
    if (nAnchor < 0 || nAnchor >= m_pTabBar->count())
        return;
    const QString strOld = m_pTabBar->tabText(nAnchor);
    QString strNew;
    // The unchanged name is tested before IsNewNameAccepted, which would find it among the tabs
    // and toast a duplicate.
    if (!AskGroupName(strOld, strNew) || strNew == strOld || !IsNewNameAccepted(strNew))
        return;
    m_pTabBar->setTabText(nAnchor, strNew);
    emit siGroupNameChanged(strOld, strNew);
    ReportGroupList();
    if (nAnchor != m_pTabBar->currentIndex())
        return;
    // setTabText fires no currentChanged, so the remembered text is updated here; a stale one
    // would make the next index shift look like a change of group.
    m_strCurrTabText = strNew;
    if (m_pTabBar->isEnabled())
        emit siCurrGroupChanged(false, false, strNew);
}
