/*
 * Shows the alarm_data table page by page and passes the user's confirm and clear requests to the
 * core services as signals. The check mark on the Active action is the state the page runs on:
 * slTransToActAlarm() and slTransToHisAlarm() set it first, then slChangedAlarmType() turns it
 * into a sort order and a filter and runs the query. Change reports enter through
 * slAlarmRecordChanged(), which reloads at once, arms the single-shot timer, or leaves
 * m_bReloadWanted set for showEvent(). BuildUI() has to run before the connections, which need the
 * table it creates.
 */
#include "services/dlgalarmdata.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "services/corefunc.h"
#include "services/dlgalarmcfg.h"
#include "widgets/columnfit.h"
#include "widgets/dbpage.h"
#include "widgets/kvtableview.h"
#include "widgets/navpage.h"
#include "widgets/tableexport.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int MSG_ACTIVE = 371;
constexpr int MSG_HISTORY = 372;
constexpr int MSG_CLEAR = 374;
constexpr int MSG_FAST_CONFIRM = 375;
constexpr int MSG_NORMAL_EDIT = 367;
constexpr int MSG_NORMAL_CLEAR = 368;
constexpr int MSG_ASK_CLEAR = 369;
constexpr int MSG_ASK_CONFIRM_ALL = 370;
constexpr int MSG_ASK_CONFIRM_ONE = 378;
constexpr int MSG_EXPORT_CAPTION = 379;
constexpr int MSG_ACTIVE_LIST = 380;
constexpr int MSG_HISTORY_LIST = 381;
constexpr int MSG_EXPORT_DONE = 382;
constexpr int RECORDS_PER_PAGE = 30;
// The shortest time between two reloads for change reports.
constexpr int RELOAD_TICK_MS = 100;
// Positions in the order of s_arrColumns, which is also the column order of the shown model.
// slDoubleClicked() reads cells by them, so a column inserted into the table moves them too.
constexpr int DATA_COL_ID = 0;
constexpr int DATA_COL_NAME = 1;
constexpr int COL_CONFIRMED = 5;

// The columns of alarm_data in their own order: title and export width.
const struct {
    int nTitleMsgID;
    // Also the nominal width of the column on screen, handed to FitTableColumns() through
    // NominalWidths().
    int nExportWidth;
} s_arrColumns[] = {
    {115, 80}, {116, 150}, {182, 100}, {183, 80}, {193, 100},
    {194, 100}, {195, 200}, {196, 200}, {197, 200}, {970, 500},
};

QStringList ColumnTitles()
{
    QStringList objTitles;
    for (const auto &stColumn : s_arrColumns)
        objTitles << GetMsgText(stColumn.nTitleMsgID);
    return objTitles;
}

QList<int> ColumnWidths()
{
    QList<int> objWidths;
    for (const auto &stColumn : s_arrColumns)
        objWidths << stColumn.nExportWidth;
    return objWidths;
}

// The export takes the widths as a QList and the column fitting takes a QVector, so both are made
// from the one table.
QVector<int> NominalWidths()
{
    const QList<int> lstWidths = ColumnWidths();
    return QVector<int>(lstWidths.begin(), lstWidths.end());
}

} // namespace

CDlgAlarmData::CDlgAlarmData(QWidget *pParent) : QWidget(pParent)
{
    BuildUI();
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    connect(pCore, &CCoreFunc::siAlarmRecordChanged, this, &CDlgAlarmData::slAlarmRecordChanged);
    connect(this, &CDlgAlarmData::siAlarmConfirm, pCore, &CCoreFunc::slAlarmConfirm);
    connect(this, &CDlgAlarmData::siClearAllAlarm, pCore, &CCoreFunc::slClearAllAlarm);
    connect(m_pTableView, &QAbstractItemView::doubleClicked, this, &CDlgAlarmData::slDoubleClicked);
    m_pReloadTimer = new QTimer(this);
    m_pReloadTimer->setSingleShot(true);
    // Both conditions are tested again when the timer fires, because the page may have been hidden
    // since it was started. In that case the flag stays set and showEvent() does the reload.
    connect(m_pReloadTimer, &QTimer::timeout, this, [this] {
        if (m_bReloadWanted && isVisible())
            ReloadActiveView();
    });
    // Runs the first query, so the page holds the active alarms before it is first shown.
    slTransToActAlarm();
}

CDlgAlarmData::~CDlgAlarmData() = default;

void CDlgAlarmData::BuildUI()
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setIconSize(QSize(36, 36));
    pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 15px; }"));
    m_pActAction = pToolBar->addAction(QIcon(QStringLiteral(":/img/alarm_atv")), GetMsgText(MSG_ACTIVE), this,
                                       &CDlgAlarmData::slTransToActAlarm);
    // A click on a checkable action toggles it before the slot runs. The slot then sets both
    // actions explicitly, so clicking the view already shown cannot leave both of them unchecked.
    m_pActAction->setCheckable(true);
    m_pActAction->setChecked(true);
    m_pHisAction = pToolBar->addAction(QIcon(QStringLiteral(":/img/alarm_his")), GetMsgText(MSG_HISTORY), this,
                                       &CDlgAlarmData::slTransToHisAlarm);
    m_pHisAction->setCheckable(true);
    pToolBar->addSeparator();
    pToolBar->addAction(QIcon(QStringLiteral(":/img/alarm_cfm")), GetMsgText(MSG_FAST_CONFIRM), this,
                        &CDlgAlarmData::slConfirmAllAlarm);
    pToolBar->addAction(QIcon(QStringLiteral(":/img/clear")), GetMsgText(MSG_CLEAR), this,
                        &CDlgAlarmData::slClearAllAlarmInfo);
    pToolBar->addAction(QIcon(QStringLiteral(":/img/fileimsaveas")), GetMsgText(MSG_EXPORT), this,
                        &CDlgAlarmData::slExportfTblData);
    pToolBar->addAction(QIcon(QStringLiteral(":/img/syspara")), GetMsgText(MSG_EDIT), this,
                        &CDlgAlarmData::slCfgAlarmInfo);

    m_pTableView = new CKvTableView(this);
    CKvTableView::SetDefaultStyle(m_pTableView);
    m_pTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    m_pNavPage = new NavPage(this);
    m_pNavPage->setFixedHeight(40);
    m_pNavPage->setShowGoPage(true);

    m_pDbPage = new DbPage(this);
    m_pDbPage->setAllCenter(true);
    const QString strConn = QString::fromLatin1(g_pszAlarmPageConn);
    // The connection is named before SetAlarmReaderOnly() is called, as that call refers to it by
    // the same name.
    m_pDbPage->setConnName(strConn, AlarmDbFile());
    SetAlarmReaderOnly(strConn);
    m_pDbPage->setControl(m_pTableView);
    m_pDbPage->setTableName(QStringLiteral("alarm_data"));
    m_pDbPage->setRecordsPerpage(RECORDS_PER_PAGE);
    m_pDbPage->setColumnNames(ColumnTitles());

    connect(m_pNavPage, &NavPage::selectPage, m_pDbPage, &DbPage::selectPage);
    const QList<QPushButton *> lstMoves = m_pNavPage->getBtnMoves();
    // The four buttons are taken by position as first, previous, next and last. The size test
    // keeps the indexing inside the list, and with another number of buttons none is connected.
    if (lstMoves.size() == 4) {
        connect(lstMoves[0], &QPushButton::clicked, m_pDbPage, &DbPage::first);
        connect(lstMoves[1], &QPushButton::clicked, m_pDbPage, &DbPage::previous);
        connect(lstMoves[2], &QPushButton::clicked, m_pDbPage, &DbPage::next);
        connect(lstMoves[3], &QPushButton::clicked, m_pDbPage, &DbPage::last);
    }
    // The way back: the page model reports its position to the bar, while the connections above
    // carry the bar's requests to the model.
    connect(m_pDbPage, &DbPage::receivePage, m_pNavPage, &NavPage::receivePage);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(10);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(1, 5, 5, 5);
    pLayout->addWidget(pToolBar);
    pLayout->addWidget(m_pTableView, 50);
    pLayout->addWidget(m_pNavPage, 1);
}

// There is no separate field for the view. Whatever changes the check marks changes the result
// here, and with it the filter, the export title and the handling of change reports.
ALARM_VIEW_EN CDlgAlarmData::CurrentView() const
{
    return m_pActAction->isChecked() ? ALARM_VIEW_ACTIVE : ALARM_VIEW_HISTORY;
}

void CDlgAlarmData::showEvent(QShowEvent *pEvent)
{
    FitColumns();
    QWidget::showEvent(pEvent);
    // Changes reported while the page was hidden are shown now.
    if (m_bReloadWanted)
        ReloadActiveView();
}

void CDlgAlarmData::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitColumns();
}

void CDlgAlarmData::FitColumns()
{
    // The layout gives the table its width only once the page has one.
    if (layout() != nullptr)
        layout()->activate();
    FitTableColumns(m_pTableView, NominalWidths());
}

// The argument is ignored and the view is read from the check marks, so these must be set before
// the call. Order and filter are set before select(), which runs the query with them, and the
// columns are fitted last to the new contents.
void CDlgAlarmData::slChangedAlarmType(int)
{
    const ALARM_VIEW_EN enView = CurrentView();
    m_pDbPage->setOrderSql(AlarmViewOrder(enView));
    m_pDbPage->setWhereSql(AlarmViewWhere(enView), AlarmViewValues(enView));
    m_pDbPage->select();
    FitColumns();
}

void CDlgAlarmData::slTransToActAlarm()
{
    m_pActAction->setChecked(true);
    m_pHisAction->setChecked(false);
    slChangedAlarmType(ALARM_VIEW_ACTIVE);
}

void CDlgAlarmData::slTransToHisAlarm()
{
    m_pActAction->setChecked(false);
    m_pHisAction->setChecked(true);
    slChangedAlarmType(ALARM_VIEW_HISTORY);
}

// History ignores reports, since switching to the active view queries afresh. The flag is set
// before the visibility test so that a hidden page remembers the report. With the last reload 40
// ms ago, the timer is started for the remaining 100 - 40 = 60 ms.
void CDlgAlarmData::slAlarmRecordChanged()
{
    if (CurrentView() != ALARM_VIEW_ACTIVE)
        return;
    m_bReloadWanted = true;
    if (!isVisible())
        return;
    // Before the first reload the elapsed timer is not valid. That counts as a full tick, so the
    // first report is shown at once.
    const qint64 nSinceLast = m_objLastReload.isValid() ? m_objLastReload.elapsed() : RELOAD_TICK_MS;
    if (nSinceLast >= RELOAD_TICK_MS) {
        ReloadActiveView();
        return;
    }
    // A running timer is left alone. Restarting it on each report would let a steady stream of
    // them put the reload off.
    if (!m_pReloadTimer->isActive())
        m_pReloadTimer->start(int(RELOAD_TICK_MS - nSinceLast));
}

// Stopping the timer drops a shot still pending for the changes this reload shows. If the user has
// gone to the history meanwhile, the request is dropped too, because slTransToActAlarm() runs its
// own query.
void CDlgAlarmData::ReloadActiveView()
{
    m_bReloadWanted = false;
    m_pReloadTimer->stop();
    m_objLastReload.start();
    if (CurrentView() == ALARM_VIEW_ACTIVE)
        slChangedAlarmType(ALARM_VIEW_ACTIVE);
}

void CDlgAlarmData::slDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != COL_CONFIRMED)
        return;
    const QAbstractItemModel *pModel = index.model();
    const QString strName = pModel->index(index.row(), DATA_COL_NAME).data().toString();
    if (!AskYesNo(GetMsgText(MSG_ASK_CONFIRM_ONE) + strName + QStringLiteral("?")))
        return;
    emit siAlarmConfirm(pModel->index(index.row(), DATA_COL_ID).data().toUInt());
}

// An alarm ID of 0 stands for all alarms here, where slDoubleClicked() sends the ID of one row.
void CDlgAlarmData::slConfirmAllAlarm()
{
    if (AskYesNo(GetMsgText(MSG_ASK_CONFIRM_ALL)))
        emit siAlarmConfirm(0);
}

void CDlgAlarmData::slClearAllAlarmInfo()
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(MSG_NORMAL_CLEAR));
        return;
    }
    if (AskYesNo(GetMsgText(MSG_ASK_CLEAR)))
        emit siClearAllAlarm();
}

void CDlgAlarmData::slCfgAlarmInfo()
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(MSG_NORMAL_EDIT));
        return;
    }
    CDlgAlarmCfg objDlg(this);
    ExecDialog(&objDlg);
}

// The file is asked for first, so cancelling costs no query. Rows are fetched with all columns,
// and AlarmExportRow() converts each of them before they are written under ColumnTitles() and
// ColumnWidths(), which count on the same column order.
void CDlgAlarmData::slExportfTblData()
{
    const QString strFile =
        PromptSaveFile(this, GetMsgText(MSG_EXPORT_CAPTION), FILE_KIND_EXPORT, QString(), GetMsgText(1276));
    if (strFile.isEmpty())
        return;
    QList<QStringList> lstContent;
    m_pDbPage->GetDataContent(QStringLiteral("*"), lstContent);
    for (QStringList &lstRow : lstContent)
        lstRow = AlarmExportRow(lstRow);
    const int nTitle = CurrentView() == ALARM_VIEW_ACTIVE ? MSG_ACTIVE_LIST : MSG_HISTORY_LIST;
    // Stays empty when the export succeeds; otherwise its text is shown in place of the success
    // message.
    QString strError;
    ExportTableData(EXPORT_CSV, strFile, GetMsgText(nTitle), g_stSysPara.HisDataTitle.Get(), QString(), lstContent,
                    ColumnTitles(), ColumnWidths(), &strError);
    ShowToast(strError.isEmpty() ? GetMsgText(MSG_EXPORT_DONE) : strError);
}
