/*
 * Sends the commands typed into a table as timed batches of writes. Both buttons go through
 * startRun, which sets the row cursor and calls slCmdStateCtrl; that slot writes a batch, moves
 * the cursor on and arms the timer that calls it again, until the rows run out or, in a cyclic
 * run, the button is released. Table rows and m_lstBindDatas share one index, on which sending,
 * editing and value updates all rely. Edited commands and pauses are stored back into the
 * parameters of their binding.
 */
#include "board/chipcmdtable.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "board/chipbuttontextfit.h"
#include "board/chiptablefitter.h"
#include "board/chiptablestyle.h"
#include "board/extroparas.h"
#include "devcfg/dlgenumselect.h"
#include "device/deviceagent.h"
#include "model/datastore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblcolumncfg.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are the column indexes of the table, so COL_COUNT must stay last: it sizes the
// configuration array and is the count given to InitColumns.
enum { COL_NAME, COL_VALUE, COL_CMD, COL_RANGE, COL_INTVL, COL_COUNT };

const TBL_COLUMN_CFG_S s_arrCmdColumns[COL_COUNT] = {
    {COL_NAME, 200, false, false, 116},
    {COL_VALUE, 150, false, false, 114},
    {COL_CMD, 150, false, false, 118},
    {COL_RANGE, 200, false, false, 117},
    {COL_INTVL, 150, false, false, 136},
};

QString BindParaValue(const CHIP_DATA_BIND_S &stBind, const QString &strKey)
{
    // The first pair with the key wins. A missing key gives an empty string, which the callers
    // below turn into an empty command or a pause of 0.
    for (const auto &objPair : SplitExtroParas(stBind.ExtroPara)) {
        if (objPair.first == strKey)
            return objPair.second;
    }
    return QString();
}

QTableWidgetItem *NewItem(const QString &strText, const QColor &objColor, Qt::Alignment nAlign, bool bEditable)
{
    auto *pItem = new QTableWidgetItem(strText);
    // ItemIsSelectable is left out in both cases, so no cell can be selected, whether it is
    // editable or not.
    pItem->setFlags(bEditable ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled);
    pItem->setTextAlignment(nAlign);
    pItem->setForeground(objColor);
    return pItem;
}

} // namespace

CChipCMDTable::CChipCMDTable(QWidget *pParent)
    : QWidget(pParent)
{
    // The order matters, as restyle works on the table that BuildUI creates.
    BuildUI();
    restyle();
}

void CChipCMDTable::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrCmdColumns, COL_COUNT);
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    pHeader->setSectionResizeMode(COL_NAME, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(COL_VALUE, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(COL_CMD, QHeaderView::Interactive);
    pHeader->setSectionResizeMode(COL_RANGE, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(COL_INTVL, QHeaderView::Stretch);
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->setAlternatingRowColors(false);
    // Names and ranges give way before the value, the command and the pause do.
    m_pFitter = new CChipTableFitter(m_pTable, {false, true, true, false, true}, {false, true, false, false, true});

    m_pSingleBtn = new QPushButton(GetMsgText(786), this);
    m_pCycleBtn = new QPushButton(GetMsgText(787), this);
    for (QPushButton *pBtn : {m_pSingleBtn, m_pCycleBtn}) {
        pBtn->setFixedHeight(30);
        pBtn->setObjectName("checkedButton");
        // The checked state is the start/stop switch of a run: startRun reads it to tell a first
        // press from a second one.
        pBtn->setCheckable(true);
        // Half of a 200-pixel chip is less than either text asks for.
        new CChipButtonTextFit(pBtn, pBtn->text());
    }
    auto *pBtnLayout = new QHBoxLayout;
    pBtnLayout->setSpacing(10);
    pBtnLayout->setContentsMargins(0, 0, 0, 0);
    pBtnLayout->addWidget(m_pSingleBtn);
    pBtnLayout->addWidget(m_pCycleBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pBtnLayout);

    m_pStepTimer = new QTimer(this);
    // Single shot, because each step has its own pause and slCmdStateCtrl arms the timer again
    // with it.
    m_pStepTimer->setSingleShot(true);
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CChipCMDTable::slTblChanged);
    connect(m_pSingleBtn, &QPushButton::clicked, this, &CChipCMDTable::slStartSendCmd);
    connect(m_pCycleBtn, &QPushButton::clicked, this, &CChipCMDTable::slCycleSendCmd);
    connect(m_pStepTimer, &QTimer::timeout, this, &CChipCMDTable::slCmdStateCtrl, Qt::DirectConnection);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CChipCMDTable::slEditCmdEvent);
}

void CChipCMDTable::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    m_pTable->clearContents();
    m_pTable->setRowCount(lstBindDatas.size());
    const Qt::Alignment nLeft = Qt::AlignLeft | Qt::AlignVCenter;
    for (int i = 0; i < lstBindDatas.size(); ++i) {
        const CHIP_DATA_BIND_S &stBind = lstBindDatas[i];
        DEVICE_DATA_PARA_S stCfg;
        // A point without configuration keeps its row but gets no items, so that row i still
        // belongs to binding i. cellText reads such cells as empty, and the sender passes over the
        // row.
        if (!GetDeviceDataCfg(stBind.DeviceID, stBind.DataID, stCfg))
            continue;
        m_pTable->setItem(i, COL_NAME, NewItem(ChipRowName(stCfg, m_stLook.bShowUnit), m_stLook.objNameColor, nLeft, false));
        m_pTable->setItem(i, COL_VALUE, NewItem(QString(), m_stLook.objValueColor, Qt::AlignCenter, false));
        m_pTable->setItem(i, COL_CMD, NewItem(BindParaValue(stBind, "cmd"), m_stLook.objValueColor, Qt::AlignCenter, true));
        m_pTable->setItem(i, COL_RANGE, NewItem(stCfg.Range, m_stLook.objValueColor, nLeft, false));
        m_pTable->item(i, COL_NAME)->setToolTip(BoundedShownText(m_pTable->item(i, COL_NAME)->text()));
        m_pTable->item(i, COL_RANGE)->setToolTip(BoundedShownText(stCfg.Range));
        // A number in the display role gives a spin box that takes no negative pause.
        auto *pIntvl = NewItem(QString(), m_stLook.objValueColor, Qt::AlignCenter, true);
        // toUInt gives 0 for a missing or unreadable pause, so "250" becomes 250 while "-5" and an
        // empty text become 0, which means no pause of its own.
        pIntvl->setData(Qt::DisplayRole, BindParaValue(stBind, "intvl").trimmed().toUInt());
        m_pTable->setItem(i, COL_INTVL, pIntvl);
    }
    // Each row asks for 30 pixels, with 2 more for the whole table: three rows give 92.
    setMinimumHeight(30 * lstBindDatas.size() + 2);
    CChipData::SetBindDatas(lstBindDatas);
    m_pFitter->Refit();
}

void CChipCMDTable::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (!ApplyChipCmdListKey(m_stLook, m_pTable, COL_RANGE, strKey, strValue))
        qDebug() << "Invalid Extro Para:" << "CChipCMDTable::setExtroParaValue" << strKey << strValue;
    restyle();
    m_pFitter->Refit();
}

void CChipCMDTable::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // The search ends at the first row bound to the point. Both limits are tested because the row
    // index is used on the table and on the binding list.
    for (int i = 0; i < m_lstBindDatas.size() && i < m_pTable->rowCount(); ++i) {
        if (m_lstBindDatas[i].DeviceID != nDeviceID || m_lstBindDatas[i].DataID != nDataID)
            continue;
        m_pFitter->SetValueText(m_pTable->item(i, COL_VALUE), strValue);
        return;
    }
}

void CChipCMDTable::restyle()
{
    ApplyChipTableStyle(m_pTable, m_stLook.strBackColor, m_stLook.strGridColor);
}

QString CChipCMDTable::cellText(int nRow, int nColumn) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text().trimmed() : QString();
}

// Brings back the idle state, whether a run has finished, was stopped or could not go on.
// Unchecking a button here does not lead back into startRun, since setChecked emits toggled but
// not clicked.
void CChipCMDTable::ResetSendState()
{
    m_bCyclic = false;
    m_nCurrRow = -1;
    m_pStepTimer->stop();
    for (QPushButton *pBtn : {m_pSingleBtn, m_pCycleBtn}) {
        pBtn->setChecked(false);
        pBtn->setEnabled(true);
    }
}

void CChipCMDTable::startRun(bool bCyclic)
{
    QPushButton *pOwn = bCyclic ? m_pCycleBtn : m_pSingleBtn;
    QPushButton *pOther = bCyclic ? m_pSingleBtn : m_pCycleBtn;
    // A checkable button has already changed its state when clicked arrives, so an unchecked
    // button means the user pressed it again to stop the run.
    if (!pOwn->isChecked()) {
        ResetSendState();
        return;
    }
    // Only the other button is locked; the pressed one stays enabled, as it is the way to stop the
    // run.
    pOther->setEnabled(false);
    m_bCyclic = bCyclic;
    m_bFailureTold = false;
    m_nCurrRow = 0;
    // The first batch goes out within this call, without waiting for the timer. A single run that
    // fits into one batch is therefore already over, with both buttons reset, when the toast
    // appears.
    slCmdStateCtrl();
    ShowToast(GetMsgText(789));
}

void CChipCMDTable::slStartSendCmd()
{
    startRun(false);
}

void CChipCMDTable::slCycleSendCmd()
{
    startRun(true);
}

void CChipCMDTable::slCmdStateCtrl()
{
    const int nRows = m_pTable->rowCount();
    // The cursor is -1 outside a run, and new bindings may have changed the row count since the
    // last step. In either case the run ends here before a row is read.
    if (m_lstBindDatas.isEmpty() || m_lstBindDatas.size() != nRows || m_nCurrRow < 0 || m_nCurrRow >= nRows) {
        ResetSendState();
        return;
    }
    // Rows of pause 0 go out with the next row that has a pause; that row
    // closes the batch and its pause is the wait before the next one.
    DT_LIST_DEV_DATA_MAP lstBatch;
    uint nInterval = 0;
    // With commands in four rows and pauses 0, 0, 500, 0, the first step writes rows 0 to 2
    // together and waits 500 ms. The second step writes row 3 and reaches the end, where a single
    // run stops and a cyclic one waits the default 100 ms before row 0.
    while (m_nCurrRow < nRows) {
        // The cursor moves on before the row is examined, so a skipped row is not met again and a
        // break leaves the cursor on the first row of the next batch.
        const int nRow = m_nCurrRow++;
        const QString strCmd = cellText(nRow, COL_CMD);
        // A row without a command is skipped together with its pause, which is not even read.
        if (strCmd.isEmpty())
            continue;
        nInterval = cellText(nRow, COL_INTVL).toUInt();
        KV_DEV_DATA_MAP_S stItem;
        stItem.nDeviceID = m_lstBindDatas[nRow].DeviceID;
        stItem.nDataID = m_lstBindDatas[nRow].DataID;
        stItem.strValue = strCmd;
        lstBatch.append(stItem);
        if (nInterval != 0)
            break;
    }
    if (!lstBatch.isEmpty()) {
        const QString strResult = WriteMultiDevData(lstBatch);
        // A failed write does not end the run. The flag is cleared only in startRun, so later
        // failures of the same run stay silent.
        if (strResult != "OK" && !m_bFailureTold) {
            m_bFailureTold = true;
            ShowToast(strResult);
        }
    }
    if (m_nCurrRow >= nRows) {
        m_nCurrRow = 0;
        // A single run ends as soon as its last batch is written; a pause in the last row is not
        // waited out.
        if (!m_bCyclic) {
            ResetSendState();
            return;
        }
    }
    // The 100 ms stand in when no row of this step had a pause, which keeps a cyclic run from
    // looping without a gap. A cyclic run with no commands at all also keeps ticking at this rate.
    m_pStepTimer->start(nInterval != 0 ? int(nInterval) : 100);
}

void CChipCMDTable::slTblChanged(int nRows, int nColumns)
{
    if (nRows < 0 || nRows >= m_lstBindDatas.size())
        return;
    // Only the command and the pause are stored with the binding; an edit in another column merely
    // refits the table. The sender reads the cells themselves, so an edit during a run counts from
    // the next time its row is reached.
    if (nColumns == COL_CMD)
        SetBindExtroParaValue(m_lstBindDatas[nRows], "cmd", cellText(nRows, COL_CMD));
    else if (nColumns == COL_INTVL)
        SetBindExtroParaValue(m_lstBindDatas[nRows], "intvl", cellText(nRows, COL_INTVL));
    m_pFitter->Refit();
}

void CChipCMDTable::slEditCmdEvent(int nRow, int nColumn)
{
    if (nColumn != COL_CMD || nRow < 0 || nRow >= m_lstBindDatas.size())
        return;
    DEVICE_DATA_PARA_S stCfg;
    // Only an enumerated point has entries to pick from; for other points a double click does
    // nothing here.
    if (!GetDeviceDataCfg(m_lstBindDatas[nRow].DeviceID, m_lstBindDatas[nRow].DataID, stCfg)
        || stCfg.ShowType != SHOW_TYPE_ENUM)
        return;
    // The dialog is given the value last shown for the point, not the command already in the cell.
    const QString strCurrent = m_pTable->item(nRow, COL_VALUE) != nullptr ? m_pTable->item(nRow, COL_VALUE)->text()
                                                                          : QString();
    const QString strTitle = GetMsgText(834) + " (ID:" + QString::number(stCfg.ID) + " " + stCfg.Name + ")";
    CDlgEnumSelect objDlg(stCfg.ENUMS, strCurrent, strTitle, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QString strChosen = objDlg.GetSelText();
    // The item is looked up again after the dialog, not kept across it, because SetBindDatas
    // deletes the old items when it refills the table.
    if (strChosen != strCurrent && m_pTable->item(nRow, COL_CMD) != nullptr) {
        m_pTable->item(nRow, COL_CMD)->setText(strChosen);
        m_pFitter->Refit();
    }
}
