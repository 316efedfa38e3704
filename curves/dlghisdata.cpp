/*
 * Drives a history table through one load path: device, day, time window and refresh all end in
 * slUpdateTblData, which empties the view, opens the day's file and gives the pager its
 * connection, columns and clause. The column records, the shown connection's name and the kept
 * clause describe the table on show, and the summary is computed from them. ClearView undoes a
 * load and has to release the pager's query before it closes the connection. The CSV export stands
 * apart: it runs in a worker thread on devices and times of its own.
 */
#include "curves/dlghisdata.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "curves/dlghisdatacurve.h"
#include "curves/dlghisdataparamgr.h"
#include "curves/dlghisdatesummary.h"
#include "curves/hisdayfile.h"
#include "curves/hisviewrules.h"
#include "curves/kvthreadcsvexport.h"
#include "devcfg/datetimerangesel.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/dlgprintfdatasel.h"
#include "devcfg/wgdevsel.h"
#include "mainwin/dlgprogress.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"
#include "services/corefunc.h"
#include "services/hisdatanames.h"
#include "widgets/columnfit.h"
#include "widgets/dbpage.h"
#include "widgets/dbpagemodel.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtableview.h"
#include "widgets/navpage.h"
#include "widgets/tableexport.h"
#include "widgets/windowplacement.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Differs from the prefix of the curve window, so both can hold the same day open and closing it
// here leaves the other's connection alone.
const char *const kConnPrefix = "HIS_DATA_DB_R1";
constexpr int RECORDS_PER_PAGE = 30;
constexpr int PRINT_ASK_ROWS = 2000;
constexpr int MAX_RECORDED_POINTS = 60000;
constexpr int MSG_RECORDING_FOLLOWS = 1384;

// The history the user sees is the shown day's own: a blocking queued call
// when the core services run in their thread, a plain call when they do not
// (a program part run on its own, as in tests).
Qt::ConnectionType CoreCallType()
{
    // A blocking queued call to an object of the calling thread would deadlock, hence the direct
    // call there. With either type the slot has finished when the emit returns, so it can fill a
    // list of the caller by reference. The choice is made once, when InitUI connects, so the core
    // object has to be in its final thread by then.
    return CCoreFunc::GetInstance()->thread() == QThread::currentThread() ? Qt::DirectConnection
                                                                        : Qt::BlockingQueuedConnection;
}

} // namespace

CDlgHisData::CDlgHisData(QWidget *pParent) : QWidget(pParent)
{
    // Set before InitUI, which connects the device selector and then fills it: a device change
    // raised there would already load a table. The default window spans the whole day to its last
    // millisecond.
    m_objBegin = QTime(0, 0, 0, 0);
    m_objEnd = QTime(23, 59, 59, 999);
    InitUI();
}

CDlgHisData::~CDlgHisData()
{
    // Done in the destructor body because the pager and the table are children, deleted only
    // afterwards by the base class.
    ClearView();
}

void CDlgHisData::InitUI()
{
    m_pDateEdit = new QDateEdit(this);
    m_pDateEdit->setFixedSize(120, 30);
    m_pDateEdit->setCalendarPopup(true);
    auto *pCalendar = new QCalendarWidget(m_pDateEdit);
    pCalendar->setGridVisible(true);
    m_pDateEdit->setCalendarWidget(pCalendar);
    m_pDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date is set before dateChanged is connected; a load at this point would meet a pager
    // that does not exist yet.
    m_pDateEdit->setDate(QDate::currentDate());
    connect(m_pDateEdit, &QDateEdit::dateChanged, this, &CDlgHisData::slDateSelChanged);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(30, 30));
    m_pToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }"));
    // A message number of 0 leaves the action without text and tooltip, as for the two day arrows.
    auto fnAdd = [this](const char *pIcon, int nMsgID, void (CDlgHisData::*pSlot)()) {
        const QString strText = nMsgID == 0 ? QString() : GetMsgText(nMsgID);
        QAction *pAction = m_pToolBar->addAction(QIcon(QString::fromLatin1(pIcon)), strText, this, pSlot);
        pAction->setToolTip(strText);
        return pAction;
    };
    fnAdd(":/img/add", 350, &CDlgHisData::slAddHisData);
    m_pToolBar->addSeparator();
    m_pDevSel = new CWgDevSel(m_pToolBar);
    m_pDevSel->setFixedSize(300, 30);
    connect(m_pDevSel, &CWgDevSel::siCurrDevChanged, this, &CDlgHisData::slDevIDChanged);
    m_pToolBar->addWidget(m_pDevSel);
    fnAdd(":/img/refresh", 501, &CDlgHisData::slUpdateTblData);
    m_pToolBar->addSeparator();
    fnAdd(":/img/left", 0, &CDlgHisData::slLastDay);
    m_pToolBar->addWidget(m_pDateEdit);
    fnAdd(":/img/right", 0, &CDlgHisData::slNextDay);
    m_pToolBar->addSeparator();
    m_pActTimeRange = fnAdd(":/img/timerange", 500, &CDlgHisData::slSelDateTimeRange);
    m_pActTimeRange->setCheckable(true);
    m_pActTimeRange->setChecked(false);
    fnAdd(":/img/filterdata", 503, &CDlgHisData::slFilterTblData);
    m_pToolBar->addSeparator();
    fnAdd(":/img/parseframe", 499, &CDlgHisData::slShowHisDataSummary);
    fnAdd(":/img/realcurv_1", 129, &CDlgHisData::slShowDataCurve);
    m_pToolBar->addSeparator();
    fnAdd(":/img/fileimsaveas", 376, &CDlgHisData::slExportfTblData);
    fnAdd(":/img/printout", 502, &CDlgHisData::slPrintfTblData);
    m_pToolBar->addSeparator();
    fnAdd(":/img/syspara", 1002, &CDlgHisData::slEditAdvPara);

    m_pTitle = new QLabel(g_stSysPara.HisDataTitle.Get(), this);
    m_pTitle->setFixedHeight(40);
    m_pTitle->setAlignment(Qt::AlignCenter);
    QFont objFont = m_pTitle->font();
    objFont.setWeight(75);
    objFont.setPixelSize(20);
    m_pTitle->setFont(objFont);
    m_pTitle->setVisible(!m_pTitle->text().isEmpty());

    m_pTableView = new CKvTableView(this);
    CKvTableView::SetDefaultStyle(m_pTableView);
    m_pTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    m_pNavPage = new NavPage(this);
    m_pNavPage->setFixedHeight(40);
    m_pNavPage->setShowGoPage(true);

    m_pDbPage = new DbPage(this);
    m_pDbPage->setAllCenter(true);
    m_pDbPage->setControl(m_pTableView);
    connect(m_pNavPage, &NavPage::selectPage, m_pDbPage, &DbPage::selectPage);
    const QList<QPushButton *> lstMoves = m_pNavPage->getBtnMoves();
    // The buttons are told apart by position alone: first, previous, next, last. With a different
    // number of buttons none is connected.
    if (lstMoves.size() == 4) {
        connect(lstMoves[0], &QPushButton::clicked, m_pDbPage, &DbPage::first);
        connect(lstMoves[1], &QPushButton::clicked, m_pDbPage, &DbPage::previous);
        connect(lstMoves[2], &QPushButton::clicked, m_pDbPage, &DbPage::next);
        connect(lstMoves[3], &QPushButton::clicked, m_pDbPage, &DbPage::last);
    }
    // The way back: the pager reports its page to the bar, while the bar's buttons and page choice
    // go to the pager.
    connect(m_pDbPage, &DbPage::receivePage, m_pNavPage, &NavPage::receivePage);

    CCoreFunc *pCore = CCoreFunc::GetInstance();
    connect(this, &CDlgHisData::siGetDeviceFieldNames, pCore, &CCoreFunc::slGetDeviceFieldNames, CoreCallType());

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(1, 5, 5, 5);
    pLayout->addWidget(m_pToolBar, 1);
    pLayout->addWidget(m_pTitle, 1);
    pLayout->addWidget(m_pTableView, 50);
    pLayout->addWidget(m_pNavPage, 1);

    // Comes last, since a device change raised by filling the selector runs slUpdateTblData, which
    // needs the pager, the bar and the core connection.
    RefreshDevSel();
}

void CDlgHisData::showEvent(QShowEvent *pEvent)
{
    FitColumns();
    QWidget::showEvent(pEvent);
}

void CDlgHisData::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitColumns();
}

void CDlgHisData::FitColumns()
{
    // The columns fill the page: a day of few points does not huddle at the
    // left. The layout gives the table its width only once the page has one.
    if (layout() != nullptr)
        layout()->activate();
    SpreadTableColumns(m_pTableView);
}

void CDlgHisData::RefreshDevSel()
{
    // Offers the devices that have an entry in the recording selection, not all configured ones.
    HIS_DATA_SEL_MAP mapCfgs;
    GetHisDataCfgs(mapCfgs);
    m_pDevSel->SetDevList(mapCfgs.keys());
}

void CDlgHisData::slDevListChanged()
{
    // Purged before the selector is filled, so that it lists what is left of the selection.
    PurgeHisDataCfg();
    RefreshDevSel();
}

void CDlgHisData::slAddHisData()
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(475));
        return;
    }
    HIS_DATA_SEL_MAP mapCfgs;
    GetHisDataCfgs(mapCfgs);
    QList<KV_DEV_DATA_S> lstCurrent;
    // Flattens the map to one entry per point, which is the form the dialog takes: device 3 with
    // points 7 and 9 becomes two entries.
    for (auto it = mapCfgs.cbegin(); it != mapCfgs.cend(); ++it) {
        for (quint32 nDataID : it.value()) {
            KV_DEV_DATA_S stData;
            stData.nDeviceID = it.key();
            stData.nDataID = nDataID;
            lstCurrent.append(stData);
        }
    }
    CDlgMultiDataSel objDlg(DEV_TYPE_ALL, MAX_RECORDED_POINTS, lstCurrent, false, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    // The chosen list replaces the old selection as a whole, so points dropped in the dialog
    // disappear. It has to be read from the dialog before this, and a cancelled dialog never gets
    // here.
    ClearHisDataCfg();
    for (const KV_DEV_DATA_S &stData : qAsConst(lstChosen))
        AddHisDataCfg(stData.nDeviceID, stData.nDataID);
    // The core services follow the selection at their next history tick.
    ShowToast(GetMsgText(MSG_RECORDING_FOLLOWS));
    RefreshDevSel();
}

void CDlgHisData::slDevIDChanged(quint32 nDevID)
{
    // Stored before the load, which reads the device from the member. Device 0 just leaves the
    // view empty.
    m_nDeviceID = nDevID;
    slUpdateTblData();
}

void CDlgHisData::slDateSelChanged(const QDate &)
{
    slUpdateTblData();
}

void CDlgHisData::slLastDay()
{
    // No reload is called here: the changed date raises dateChanged, and slDateSelChanged loads
    // the day.
    m_pDateEdit->setDate(m_pDateEdit->date().addDays(-1));
}

void CDlgHisData::slNextDay()
{
    m_pDateEdit->setDate(m_pDateEdit->date().addDays(1));
}

// Can be called with nothing shown; the connection is then left out. The column records go first,
// so CalcDataSummary finds nothing to work on until the next load succeeds.
void CDlgHisData::ClearView()
{
    m_lstColumns.clear();
    m_pDbPage->clear();
    // The bar shows no pages of the table that is gone.
    m_pNavPage->receivePage(1, 0, 0, RECORDS_PER_PAGE);
    // The page's query holds the day's file and even an emptied query keeps
    // its driver: the model gets a query of no connection before the day goes.
    m_pDbPage->model()->clear();
    m_pDbPage->model()->setQuery(QSqlQuery());
    if (!m_strShownConn.isEmpty()) {
        // The pager keeps the name; with the connection gone its requests fail
        // and nothing reopens the day.
        CloseHisDayDb(m_strShownConn);
        m_strShownConn.clear();
    }
}

void CDlgHisData::slUpdateTblData()
{
    // Clearing comes before every check, so each early return below leaves an empty view and never
    // the table of the device or day chosen before.
    ClearView();
    const QDate objDay = m_pDateEdit->date();
    DEVICE_PARA_S stDevice;
    if (m_nDeviceID == 0 || !GetDeviceCfg(m_nDeviceID, stDevice))
        return;
    if (objDay == QDate::currentDate()) {
        // Today's table is brought in line with the recording selection first.
        QStringList lstToday;
        // Called for its effect on the table; the returned list is not used. The emit returns only
        // when the core is done, so the columns read below are already the adjusted ones.
        emit siGetDeviceFieldNames(m_nDeviceID, lstToday);
    }
    const QString strConn = HisDayConnName(QString::fromLatin1(kConnPrefix), objDay);
    QStringList lstDayColumns;
    {
        // The handle lives only in this block: Qt wants no QSqlDatabase copy in use when a
        // connection is removed, and CloseHisDayDb may follow right after.
        const QSqlDatabase objDb = OpenHisDayDb(strConn, objDay);
        if (!objDb.isValid())
            return;
        // The day's own columns: an older day may hold other points than today.
        lstDayColumns = HisDayDataColumns(objDb, m_nDeviceID);
    }
    if (lstDayColumns.isEmpty()) {
        CloseHisDayDb(strConn);
        return;
    }
    // Recorded only once the day is known to have columns for the device; from here on ClearView
    // is in charge of closing it.
    m_strShownConn = strConn;

    // Two titles for id and dtime, in the order of the select list below. Point columns therefore
    // start at view column 2, which slFilterTblData relies on.
    QStringList lstTitles{GetMsgText(115), GetMsgText(108)};
    for (const QString &strColumn : qAsConst(lstDayColumns)) {
        const QString strName = GetDataLabel(m_nDeviceID, HisDataColDataID(strColumn));
        lstTitles.append(strName);
        // The last three fields stay empty until CalcDataSummary writes maximum, minimum and
        // average into them.
        m_lstColumns.append({strColumn, strName, QString(), QString(), QString()});
    }
    // The times are passed in any case, but the checked state of the action decides whether they
    // narrow the day.
    const HIS_WHERE_S stWhere = HisWindowWhere(objDay, m_pActTimeRange->isChecked(), m_objBegin, m_objEnd);
    m_pDbPage->setConnName(strConn, GetHisDataDbPath(objDay));
    m_pDbPage->setTableName(GetHisDataTblName(m_nDeviceID));
    // Only our own columns, so a foreign column never shifts the titles.
    m_pDbPage->setSelectColumn(QStringLiteral("id,dtime,") + lstDayColumns.join(QLatin1Char(',')));
    m_pDbPage->setOrderSql(QStringLiteral("rowid desc"));
    // Kept beside the pager's own copy so that the summary covers exactly the rows the table is
    // read from.
    m_strWhereSql = stWhere.strSql;
    m_lstWhereValues = stWhere.lstValues;
    m_pDbPage->setWhereSql(stWhere.strSql, stWhere.lstValues);
    m_pDbPage->setRecordsPerpage(RECORDS_PER_PAGE);
    m_pDbPage->setColumnNames(lstTitles);
    // The query runs here, so connection, table, columns, order, clause and page size have to be
    // set before it.
    m_pDbPage->select();
    FitColumns();
}

void CDlgHisData::slSelDateTimeRange()
{
    // A checkable action has already changed state when its slot runs: unchecked here means the
    // user has just switched the window off, and the whole day is loaded again.
    if (!m_pActTimeRange->isChecked()) {
        m_pActTimeRange->setToolTip(GetMsgText(500));
        slUpdateTblData();
        return;
    }
    CDateTimeRangeSel objDlg(this);
    objDlg.SetDateVisible(false);
    objDlg.SetTimeRange(m_objBegin, m_objEnd);
    // On cancel the action is unchecked again without a reload, because the table on show was
    // still read without a window. setChecked does not raise triggered, so this slot is not
    // entered a second time.
    if (ExecDialog(&objDlg) != QDialog::Accepted) {
        m_pActTimeRange->setToolTip(GetMsgText(500));
        m_pActTimeRange->setChecked(false);
        return;
    }
    // The members keep the times after the window is switched off, and the dialog offers them
    // again next time.
    objDlg.GetTimeRange(m_objBegin, m_objEnd);
    m_pActTimeRange->setChecked(true);
    m_pActTimeRange->setToolTip(HisWindowTip(m_objBegin, m_objEnd));
    slUpdateTblData();
}

void CDlgHisData::slFilterTblData()
{
    const QAbstractItemModel *pModel = m_pTableView->model();
    // With fewer than three columns there is nothing beyond id and time to hide, and those two are
    // not offered in the list.
    if (pModel == nullptr || pModel->columnCount() < 3)
        return;
    QList<SEL_ITEM_S> lstItems;
    for (int nColumn = 2; nColumn < pModel->columnCount(); ++nColumn) {
        SEL_ITEM_S stItem;
        // The view column number travels through the dialog as the entry's ID and is parsed back
        // below, so the entries may return in any order.
        stItem.strID = QString::number(nColumn);
        stItem.strName = pModel->headerData(nColumn, Qt::Horizontal).toString();
        stItem.bChecked = !m_pTableView->isColumnHidden(nColumn);
        lstItems.append(stItem);
    }
    CDlgItemSel objDlg(GetMsgText(509), lstItems, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetItems(lstItems);
    for (const SEL_ITEM_S &stItem : qAsConst(lstItems)) {
        bool bOk = false;
        const int nColumn = stItem.strID.toInt(&bOk);
        // The range check keeps the id and time columns visible whatever the ID says.
        if (bOk && nColumn >= 2 && nColumn < pModel->columnCount())
            m_pTableView->setColumnHidden(nColumn, !stItem.bChecked);
    }
}

void CDlgHisData::CalcDataSummary()
{
    if (m_lstColumns.isEmpty() || m_strShownConn.isEmpty())
        return;
    // The second argument asks for the connection without opening it: a closed day is not reopened
    // for the summary.
    const QSqlDatabase objDb = QSqlDatabase::database(m_strShownConn, false);
    const QString strTable = QuotedHisName(GetHisDataTblName(m_nDeviceID));
    // One pass over a day of many columns, not three passes per column.
    for (int nFirst = 0; nFirst < m_lstColumns.size(); nFirst += HIS_SUMMARY_CHUNK) {
        // The last chunk takes what is left. Were the chunk size 100, then 250 columns would need
        // three statements of 100, 100 and 50.
        const int nCount = qMin(HIS_SUMMARY_CHUNK, m_lstColumns.size() - nFirst);
        QStringList lstQuoted;
        for (int i = nFirst; i < nFirst + nCount; ++i)
            lstQuoted << QuotedHisName(m_lstColumns.at(i).at(0));
        QSqlQuery objQuery(objDb);
        // The single result row is read once from front to back, so the driver need not keep it
        // for moving backwards.
        objQuery.setForwardOnly(true);
        bool bOk = objQuery.prepare(HisSummarySql(lstQuoted, strTable, m_strWhereSql));
        // The values are bound by position in the order of the clause, and again for every chunk,
        // since each has a new query.
        for (const QVariant &objValue : qAsConst(m_lstWhereValues))
            objQuery.addBindValue(objValue);
        bOk = bOk && objQuery.exec() && objQuery.next();
        if (!bOk)
            qDebug() << "history overview:" << objQuery.lastError().text();
        for (int i = 0; i < nCount; ++i) {
            // Offset by the chunk's first column: with nFirst 100, result column group 5 belongs
            // to record 105.
            QStringList &lstRecord = m_lstColumns[nFirst + i];
            for (int k = 0; k < 3; ++k) {
                // Each column yields three neighbouring results, so group 2 is at positions 6, 7
                // and 8. They land in record fields 2, 3 and 4; the average, the third one, is cut
                // to 9 significant digits, so a third shows as 0.333333333. After a failed query
                // all three fields are emptied rather than left with older figures.
                const QVariant objValue = bOk ? objQuery.value(3 * i + k) : QVariant();
                // No row, or a column without values: no figure.
                if (objValue.isNull())
                    lstRecord[2 + k].clear();
                else if (k == 2)
                    lstRecord[2 + k] = QString::number(objValue.toDouble(), 'g', 9);
                else
                    lstRecord[2 + k] = objValue.toString();
            }
        }
    }
}

void CDlgHisData::slShowHisDataSummary()
{
    // Computed on each opening and before the dialog is built, because the dialog receives the
    // records through its constructor.
    CalcDataSummary();
    CDlgHisDateSummary objDlg(m_lstColumns, this);
    ExecDialog(&objDlg);
}

void CDlgHisData::slShowDataCurve()
{
    ShowWindowOver(CDlgHisDataCurve::GetInstance(), this);
}

// Asks for the time range, the devices and the folder in turn; giving up at one of them ends the
// export before a file is touched. The dialog for progress then holds this method until the worker
// is through or the user closes it.
void CDlgHisData::slExportfTblData()
{
    CDateTimeRangeSel objRange(this);
    if (ExecDialog(&objRange) != QDialog::Accepted)
        return;
    QDateTime objBegin;
    QDateTime objEnd;
    objRange.GetDateTimeRange(objBegin, objEnd);

    // Every device with a recorded point, of any type.
    HIS_DATA_SEL_MAP mapRecorded;
    GetHisDataCfgs(mapRecorded);
    CDlgDeviceSel objDevices(0, -1, this);
    objDevices.AdmitOnly(QSet<quint32>(mapRecorded.keyBegin(), mapRecorded.keyEnd()));
    if (ExecDialog(&objDevices) != QDialog::Accepted)
        return;
    QList<quint32> lstDeviceIDs;
    objDevices.GetSelDeviceIDs(lstDeviceIDs);
    if (lstDeviceIDs.isEmpty()) {
        ShowToast(GetMsgText(828));
        return;
    }
    const QString strFolder = PromptFolder(this, GetMsgText(505), FILE_KIND_EXPORT, QString());
    if (strFolder.isEmpty())
        return;

    // Declared before the progress dialog, so the dialog is destroyed first and the worker last,
    // after the wait at the end. A QThread must not be destroyed while it runs.
    std::unique_ptr<CKvThreadCsvExport> pWorker(new CKvThreadCsvExport(strFolder, objBegin, objEnd, lstDeviceIDs));
    connect(pWorker.get(), &CKvThreadCsvExport::siExportFinished, this, &CDlgHisData::slExportResult);
    CDlgProgress objProgress(GetMsgText(1093));
    connect(pWorker.get(), &CKvThreadCsvExport::siProgressUpdated, &objProgress, &CDlgProgress::slProgressChanged);
    pWorker->start();
    ExecDialog(&objProgress);
    // The dialog may have been closed with the export still going, so the worker is asked to stop
    // in either case.
    pWorker->RequestStop();
    // Events keep flowing while the worker ends: it may be waiting for field
    // names from a thread that answers through this one.
    if (!pWorker->isFinished()) {
        QEventLoop objLoop;
        // Connected before the second check on purpose. A worker ending before the connection is
        // caught by that check, and one ending after it leaves a queued quit for the loop; without
        // the second check the loop could wait for a signal already gone.
        connect(pWorker.get(), &QThread::finished, &objLoop, &QEventLoop::quit);
        if (!pWorker->isFinished())
            objLoop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The finished signal comes while the thread is still winding down; wait returns when it has
    // really ended and the object can go.
    pWorker->wait();
}

void CDlgHisData::slExportResult(bool bSuccess)
{
    ShowToast(GetMsgText(bSuccess ? 507 : 527));
}

void CDlgHisData::slPrintfTblData()
{
    // Exactly 2000 rows print without a question, 2001 ask first.
    if (m_pDbPage->GetTblRows() > PRINT_ASK_ROWS && !AskYesNo(GetMsgText(508)))
        return;
    QList<PRINT_COLUMN_S> lstRows;
    // Built from the column records, not the view, so columns hidden in the table are offered for
    // printing as well.
    for (const QStringList &lstRecord : qAsConst(m_lstColumns)) {
        PRINT_COLUMN_S stRow;
        stRow.strKey = lstRecord.at(0);
        stRow.strTitle = lstRecord.at(1);
        stRow.nWidth = CDlgPrintfDataSel::DEFAULT_PRINT_WIDTH;
        stRow.bPrint = true;
        lstRows.append(stRow);
    }
    CDlgPrintfDataSel objDlg(GetMsgText(504), lstRows, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetPrintColumns(lstRows);

    // Names, titles and widths are parallel lists with the time column in front; an entry skipped
    // in the loop has to be missing from all three, or titles shift against their values.
    QStringList lstNames{QStringLiteral("dtime")};
    QStringList lstTitles{GetMsgText(108)};
    QList<int> lstWidths{180};
    for (const PRINT_COLUMN_S &stRow : qAsConst(lstRows)) {
        // Only columns of the shown day's table reach the query.
        if (!stRow.bPrint || HisDataColDataID(stRow.strKey) == 0)
            continue;
        lstNames.append(stRow.strKey);
        lstTitles.append(stRow.strTitle);
        lstWidths.append(stRow.nWidth);
    }
    // Just the time column is left when no point was chosen, and then nothing is printed.
    if (lstNames.size() < 2)
        return;
    QList<QStringList> lstContent;
    m_pDbPage->GetDataContent(lstNames.join(QLatin1Char(',')), lstContent);
    QString strError;
    ExportTableData(EXPORT_PRINT, QString(), GetDeviceName(m_nDeviceID) + GetMsgText(506),
                    g_stSysPara.HisDataTitle.Get(), QString(), lstContent, lstTitles, lstWidths, &strError);
    if (!strError.isEmpty())
        ShowToast(strError);
}

void CDlgHisData::slEditAdvPara()
{
    CDlgHisDataParaMgr objDlg(this);
    objDlg.setWindowTitle(GetMsgText(1002));
    // The dialog lives on the stack, so the connection ends with it; the new interval reaches the
    // core services while the dialog is open.
    connect(&objDlg, &CDlgHisDataParaMgr::siNewHisDataSaveIntvl, CCoreFunc::GetInstance(),
            &CCoreFunc::slHisDataSaveIntvl);
    ExecDialog(&objDlg);
}
