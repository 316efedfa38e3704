/*
 * Lists parameters in a table, lets the user edit values in dialogs and writes them together.
 * SetBindDatas builds one row per binding in the same order, so a row number is also an index into
 * m_lstBindDatas. Incoming values fill the value column through UpdateValue, while an edit sets a
 * mark in a hidden column that holds such updates back. Apply collects the texts from the table,
 * sends them in one call and clears the marks.
 */
#include "board/chipmulticmd.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "board/chiptablefitter.h"
#include "board/chiptablestyle.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgoneedit.h"
#include "device/deviceagent.h"
#include "model/datastore.h"
#include "widgets/colorbutton.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblcolumncfg.h"

#include <QDebug>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Column numbers of the table. COL_PENDING is the hidden mark: empty for a row that follows the
// device, "1" for one the user edited. COL_COUNT must stay last, as it sizes the column array.
enum { COL_NAME, COL_VALUE, COL_RANGE, COL_PENDING, COL_COUNT };

const TBL_COLUMN_CFG_S s_arrMultiColumns[COL_COUNT] = {
    {COL_NAME, 200, false, false, 116},
    {COL_VALUE, 150, false, false, 114},
    {COL_RANGE, 200, false, false, 117},
    {COL_PENDING, 0, false, false, 0},
};

QTableWidgetItem *NewItem(const QString &strText, const QColor &objColor, Qt::Alignment nAlign)
{
    auto *pItem = new QTableWidgetItem(strText);
    // Enabled alone leaves out selecting and typing in the cell, so a value is edited only through
    // the double-click dialogs.
    pItem->setFlags(Qt::ItemIsEnabled);
    pItem->setTextAlignment(nAlign);
    // An invalid colour keeps the table's own text colour, which the hidden column's items rely
    // on.
    if (objColor.isValid())
        pItem->setForeground(objColor);
    return pItem;
}

} // namespace

CChipMultiCMD::CChipMultiCMD(QWidget *pParent)
    : QWidget(pParent)
{
    // The order matters: restyle works on the table that BuildUI creates.
    BuildUI();
    restyle();
}

void CChipMultiCMD::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrMultiColumns, COL_COUNT);
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    pHeader->setSectionResizeMode(COL_NAME, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(COL_VALUE, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(COL_RANGE, QHeaderView::ResizeToContents);
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The column is only a store for the edit marks, read through cellText.
    m_pTable->setColumnHidden(COL_PENDING, true);
    m_pTable->setAlternatingRowColors(false);
    // Names and ranges give way before the value does.
    m_pFitter = new CChipTableFitter(m_pTable, {false, true, false, false}, {false, true, false, false});

    m_pApplyBtn = new ColorButton(this);
    m_pApplyBtn->setFixedHeight(30);
    m_pApplyBtn->setCheckable(false);
    m_pApplyBtn->setShowSuperText(false);
    m_pApplyBtn->setTextAlign(ColorButton::TextAlign_Center_Center);
    m_pApplyBtn->setBorderColor(QColor("#FF1890FF"));
    m_pApplyBtn->setNormalColor(QColor("#FF1890FF"));
    m_pApplyBtn->setTextColor(QColor("#FFFFFFFF"));
    m_pApplyBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pApplyBtn->setText(GetMsgText(788));

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTable);
    pLayout->addWidget(m_pApplyBtn);

    connect(m_pApplyBtn, &ColorButton::clicked, this, &CChipMultiCMD::slStartSendCmd);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CChipMultiCMD::slEditCmdEvent);
}

void CChipMultiCMD::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // Drops the old items together with their edit marks, so no edit survives a new binding.
    m_pTable->clearContents();
    m_pTable->setRowCount(lstBindDatas.size());
    const Qt::Alignment nLeft = Qt::AlignLeft | Qt::AlignVCenter;
    for (int i = 0; i < lstBindDatas.size(); ++i) {
        DEVICE_DATA_PARA_S stCfg;
        // A point without a configuration keeps its row, so row and binding numbers still agree,
        // but the row gets no items. Code reading cells must therefore expect a null item.
        if (!GetDeviceDataCfg(lstBindDatas[i].DeviceID, lstBindDatas[i].DataID, stCfg))
            continue;
        m_pTable->setItem(i, COL_NAME, NewItem(ChipRowName(stCfg, m_stLook.bShowUnit), m_stLook.objNameColor, nLeft));
        m_pTable->setItem(i, COL_VALUE, NewItem(QString(), m_stLook.objValueColor, Qt::AlignCenter));
        m_pTable->setItem(i, COL_RANGE, NewItem(stCfg.Range, m_stLook.objValueColor, nLeft));
        m_pTable->item(i, COL_NAME)->setToolTip(BoundedShownText(m_pTable->item(i, COL_NAME)->text()));
        m_pTable->item(i, COL_RANGE)->setToolTip(BoundedShownText(stCfg.Range));
        m_pTable->setItem(i, COL_PENDING, NewItem(QString(), QColor(), Qt::AlignCenter));
    }
    // 30 pixels a row and 2 more: three rows ask for at least 92.
    setMinimumHeight(30 * lstBindDatas.size() + 2);
    CChipData::SetBindDatas(lstBindDatas);
    // Comes last because the fitter needs the filled rows.
    m_pFitter->Refit();
}

void CChipMultiCMD::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (!ApplyChipCmdListKey(m_stLook, m_pTable, COL_RANGE, strKey, strValue))
        qDebug() << "Invalid Extro Para:" << "CChipMultiCMD::setExtroParaValue" << strKey << strValue;
    // Done after each key, since it may have changed a colour in m_stLook that the table style is
    // made from.
    restyle();
    m_pFitter->Refit();
}

int CChipMultiCMD::firstRowOf(quint32 nDeviceID, quint32 nDataID) const
{
    // Both limits are tested because SetBindDatas resizes the table before the base class takes
    // the new list. If a point is bound twice, the upper row is found.
    for (int i = 0; i < m_lstBindDatas.size() && i < m_pTable->rowCount(); ++i) {
        if (m_lstBindDatas[i].DeviceID == nDeviceID && m_lstBindDatas[i].DataID == nDataID)
            return i;
    }
    return -1;
}

QString CChipMultiCMD::cellText(int nRow, int nColumn) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    // A missing item reads as empty text, the same as a cell without a value.
    return pItem != nullptr ? pItem->text() : QString();
}

void CChipMultiCMD::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // A row the user changed keeps the edit until Apply.
    const int nRow = firstRowOf(nDeviceID, nDataID);
    if (nRow < 0 || !cellText(nRow, COL_PENDING).isEmpty())
        return;
    m_pFitter->SetValueText(m_pTable->item(nRow, COL_VALUE), strValue);
}

void CChipMultiCMD::restyle()
{
    ApplyChipTableStyle(m_pTable, m_stLook.strBackColor, m_stLook.strGridColor);
}

void CChipMultiCMD::slEditCmdEvent(int nRow, int nColumn)
{
    // Only the value column can be edited, and a row without a configuration has no item to
    // change.
    if (nColumn != COL_VALUE || nRow < 0 || nRow >= m_lstBindDatas.size() || m_pTable->item(nRow, COL_VALUE) == nullptr)
        return;
    DEVICE_DATA_PARA_S stCfg;
    if (!GetDeviceDataCfg(m_lstBindDatas[nRow].DeviceID, m_lstBindDatas[nRow].DataID, stCfg))
        return;
    const QString strCurrent = cellText(nRow, COL_VALUE);
    QString strResult;
    // An enumerated parameter is chosen from its list of texts; any other is typed freely. Both
    // dialogs start from the text now in the cell, and cancelling either leaves the row untouched.
    if (stCfg.ShowType == SHOW_TYPE_ENUM) {
        const QString strTitle = GetMsgText(834) + " (ID:" + QString::number(stCfg.ID) + " " + stCfg.Name + ")";
        CDlgEnumSelect objDlg(stCfg.ENUMS, strCurrent, strTitle, this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        strResult = objDlg.GetSelText();
    } else {
        CDlgOneEdit objDlg(GetMsgText(311), QVariant(strCurrent), this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        strResult = objDlg.GetValue().toString();
    }
    // Confirming the same text is no edit: the row stays unmarked and keeps following the device.
    if (strResult == strCurrent)
        return;
    m_pTable->item(nRow, COL_VALUE)->setText(strResult);
    // UpdateValue tests only whether this text is empty, so from here reported values no longer
    // replace the edit.
    if (QTableWidgetItem *pMark = m_pTable->item(nRow, COL_PENDING))
        pMark->setText("1");
}

void CChipMultiCMD::slStartSendCmd()
{
    // Rows without a value ("" or "--": nothing read yet, or no record) are
    // left out, so no empty value is written to a device.
    DT_LIST_DEV_DATA_MAP lstWrites;
    // Goes through all bindings, not just the edited rows: a row the user never touched is written
    // back with the value it shows.
    for (const CHIP_DATA_BIND_S &stBind : m_lstBindDatas) {
        const int nRow = firstRowOf(stBind.DeviceID, stBind.DataID);
        const QString strValue = nRow >= 0 ? cellText(nRow, COL_VALUE) : QString();
        if (strValue.isEmpty() || strValue == "--")
            continue;
        KV_DEV_DATA_MAP_S stItem;
        stItem.nDeviceID = stBind.DeviceID;
        stItem.nDataID = stBind.DataID;
        stItem.strValue = strValue;
        lstWrites.append(stItem);
    }
    // "Issued" is said only of a write every device answered "OK".
    const QString strResult = lstWrites.isEmpty() ? QString() : WriteMultiDevData(lstWrites);
    // The marks go whatever the result was, so after a failed write too the next reported values
    // replace the edits.
    for (int i = 0; i < m_pTable->rowCount(); ++i) {
        if (QTableWidgetItem *pMark = m_pTable->item(i, COL_PENDING))
            pMark->setText(QString());
    }
    // Any other answer is shown to the user as it came; with nothing to write there is no toast at
    // all.
    if (strResult == "OK")
        ShowToast(GetMsgText(1120));
    else if (!lstWrites.isEmpty())
        ShowToast(strResult);
}
