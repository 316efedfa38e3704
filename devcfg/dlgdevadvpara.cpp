/*
 * Shows a device record as a two-column table, a label on the left and a number or a drop-down
 * list on the right, with a fixed row for each parameter. ShowAdvPara fills all the rows from the
 * record and then hides those that do not apply to the device type; GetAdvPara reads them all
 * back, hidden ones included. A hidden parameter therefore goes through the same reading and
 * conversion as a visible one. The copy button just collects the IDs of other devices for the
 * caller.
 */
#include "devcfg/dlgdevadvpara.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "devcfg/advpararules.h"
#include "devcfg/dlgdevicesel.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/tblcolumncfg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_COPY_TO_OTHERS = 383;
constexpr int MSG_BROADCAST_UNIT = 629;

// The widths 230 and 200 are repeated in the table's fixed width in BuildUI, so both places have
// to change together.
const TBL_COLUMN_CFG_S s_stAdvColumns[] = {
    {0, 230, false, false, 139},
    {1, 200, false, false, 114},
};

// Label message of each row, in row order (rows 4 and 5 add a suffix).
const int s_nRowLabels[ADV_ROW_COUNT] = {625, 626, 627, 628, 629, 629, 630, 631, 632,
                                         633, 634, 635, 636, 1083, 637, 638, 1082, 1403};
constexpr int ENUM_YES_NO = 21;

} // namespace

CDlgDevAdvPara::CDlgDevAdvPara(const QString &strTitle, quint32 nDeviceID, int nDeviceType,
                               const DEVICE_PARA_S *pDevice, QWidget *pParent)
    : QDialog(pParent), m_nDeviceType(nDeviceType), m_nDeviceID(nDeviceID)
{
    setWindowTitle(strTitle);
    setModal(true);
    setMinimumHeight(530);
    BuildUI();
    // Without a record the table starts from the defaults of DEVICE_PARA_S.
    ShowAdvPara(pDevice != nullptr ? *pDevice : DEVICE_PARA_S());
}

void CDlgDevAdvPara::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_stAdvColumns, 2);
    m_pTable->verticalHeader()->hide();
    // Both column widths, the frame on either side and 2 spare pixels. With the horizontal scroll
    // bar switched off, a narrower table would cut off the value column with no way to reach it.
    m_pTable->setFixedWidth(230 + 200 + 2 * m_pTable->frameWidth() + 2);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->setRowCount(ADV_ROW_COUNT);

    m_pSynBtn = new QPushButton(GetMsgText(MSG_COPY_TO_OTHERS), this);
    m_pSynBtn->setFixedSize(190, 30);
    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn})
        pButton->setFixedSize(80, 30);
    for (QPushButton *pButton : {m_pSynBtn, m_pOkBtn, m_pCancelBtn}) {
        pButton->setObjectName("greenButton");
        // Keeps Enter from pressing one of these buttons while the user works in the table.
        pButton->setAutoDefault(false);
    }

    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pSynBtn);
    pButtons->addStretch();
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pButtons);

    connect(m_pSynBtn, &QPushButton::clicked, this, &CDlgDevAdvPara::slSynDevice);
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The item is enabled but neither selectable nor editable, so the user cannot change a label.
void CDlgDevAdvPara::SetLabel(int nRow, const QString &strText)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setFlags(Qt::ItemIsEnabled);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTable->setItem(nRow, 0, pItem);
}

// Takes qint64 so that signed 16-bit and unsigned 32-bit fields both fit without changing their
// value. NumberText later reads the cell back as text, whatever the user typed there.
void CDlgDevAdvPara::SetNumber(int nRow, qint64 nValue)
{
    auto *pItem = new QTableWidgetItem;
    pItem->setData(Qt::DisplayRole, nValue);
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTable->setItem(nRow, 1, pItem);
}

// The table takes ownership of the combo box and deletes it when the cell gets another widget.
// ChoiceValue finds it again through the cell, so no pointer is kept.
void CDlgDevAdvPara::SetChoice(int nRow, int nEnumKind, quint16 nValue)
{
    auto *pCombo = new CPubComboBox(m_pTable);
    pCombo->SetEnumItems(nEnumKind, nValue);
    m_pTable->setCellWidget(nRow, 1, pCombo);
}

void CDlgDevAdvPara::ShowAdvPara(const DEVICE_PARA_S &stDevice)
{
    for (int nRow = 0; nRow < ADV_ROW_COUNT; ++nRow) {
        QString strLabel = GetMsgText(s_nRowLabels[nRow]);
        // Both broadcast rows use the same message, so a suffix tells them apart.
        if (nRow == ADV_ROW_BCAST1)
            strLabel = GetMsgText(MSG_BROADCAST_UNIT) + "-1";
        else if (nRow == ADV_ROW_BCAST2)
            strLabel = GetMsgText(MSG_BROADCAST_UNIT) + "-2";
        SetLabel(nRow, strLabel);
    }
    SetNumber(ADV_ROW_ADDR_OFFSET, stDevice.AddrOffset);
    SetChoice(ADV_ROW_ADDR_UI, 15, stDevice.AddrUIMode);
    SetChoice(ADV_ROW_CRC_ORDER, 4, stDevice.CRCByteOder);
    SetChoice(ADV_ROW_BIT_ORDER, 16, stDevice.BlockBitOder);
    SetNumber(ADV_ROW_BCAST1, stDevice.BCast1);
    SetNumber(ADV_ROW_BCAST2, stDevice.BCast2);
    SetChoice(ADV_ROW_PACK_WAY, 17, stDevice.PackWay);
    SetNumber(ADV_ROW_BIT_GAP, stDevice.BitGap);
    SetNumber(ADV_ROW_REG_GAP, stDevice.RegGap);
    SetNumber(ADV_ROW_MAX_BIT, stDevice.mr_bit);
    SetNumber(ADV_ROW_MAX_REG, stDevice.mr_reg);
    SetChoice(ADV_ROW_ONE_REG, 19, stDevice.OneReg10);
    SetChoice(ADV_ROW_ONE_COIL, 20, stDevice.OneCoil0F);
    SetNumber(ADV_ROW_CACHE_TIME, stDevice.btime);
    SetChoice(ADV_ROW_IS_BC, ENUM_YES_NO, stDevice.IsBCDevice);
    SetChoice(ADV_ROW_POLL_START, 18, stDevice.BathReadMode);
    SetNumber(ADV_ROW_POLL_INVL, stDevice.p_invl);
    SetChoice(ADV_ROW_UNMAPPED_ZERO, ENUM_YES_NO, stDevice.UnmappedZero);
    // Rows are hidden, not removed, which keeps the ADV_ROW_ constants valid as row numbers for
    // every device type.
    for (int nRow = 0; nRow < ADV_ROW_COUNT; ++nRow)
        m_pTable->setRowHidden(nRow, !IsAdvRowVisible(m_nDeviceType, nRow));
}

QString CDlgDevAdvPara::NumberText(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, 1);
    return pItem != nullptr ? pItem->text() : QString();
}

quint16 CDlgDevAdvPara::ChoiceValue(int nRow) const
{
    const auto *pCombo = qobject_cast<const CPubComboBox *>(m_pTable->cellWidget(nRow, 1));
    return pCombo != nullptr ? quint16(pCombo->GetCurrItemID()) : 0;
}

// Overwrites just the fields that have a row in the table. The caller should pass in the complete
// record, since its other fields stay as they came.
void CDlgDevAdvPara::GetAdvPara(DEVICE_PARA_S &stDevice) const
{
    // 125 registers and 2000 bits are the most a single Modbus read request may ask for.
    stDevice.mr_reg = ReadAdvUInt16Clamped(NumberText(ADV_ROW_MAX_REG), 1, 125);
    stDevice.mr_bit = ReadAdvUInt16Clamped(NumberText(ADV_ROW_MAX_BIT), 1, 2000);
    stDevice.p_invl = ReadAdvUInt32Clamped(NumberText(ADV_ROW_POLL_INVL), 0, 36000);
    stDevice.AddrOffset = ReadAdvInt16(NumberText(ADV_ROW_ADDR_OFFSET));
    stDevice.AddrUIMode = ChoiceValue(ADV_ROW_ADDR_UI);
    stDevice.CRCByteOder = ChoiceValue(ADV_ROW_CRC_ORDER);
    stDevice.BlockBitOder = ChoiceValue(ADV_ROW_BIT_ORDER);
    stDevice.PackWay = ChoiceValue(ADV_ROW_PACK_WAY);
    stDevice.BitGap = ReadAdvUInt16(NumberText(ADV_ROW_BIT_GAP));
    stDevice.RegGap = ReadAdvUInt16(NumberText(ADV_ROW_REG_GAP));
    stDevice.OneReg10 = ChoiceValue(ADV_ROW_ONE_REG);
    stDevice.OneCoil0F = ChoiceValue(ADV_ROW_ONE_COIL);
    stDevice.btime = ReadAdvUInt32(NumberText(ADV_ROW_CACHE_TIME));
    stDevice.BCast1 = ReadAdvUInt16(NumberText(ADV_ROW_BCAST1));
    stDevice.BCast2 = ReadAdvUInt16(NumberText(ADV_ROW_BCAST2));
    stDevice.IsBCDevice = ChoiceValue(ADV_ROW_IS_BC);
    stDevice.BathReadMode = ChoiceValue(ADV_ROW_POLL_START);
    // Stored strictly as 0 or 1, whatever non-zero item ID the list uses for yes.
    stDevice.UnmappedZero = ChoiceValue(ADV_ROW_UNMAPPED_ZERO) != 0 ? 1 : 0;
}

// The list is emptied before the dialog opens, so cancelling drops an earlier choice, and a second
// run replaces the first instead of adding to it.
void CDlgDevAdvPara::slSynDevice()
{
    m_objSynDeviceIDs.clear();
    CDlgDeviceSel objDlg(m_nDeviceID, m_nDeviceType, this);
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        objDlg.GetSelDeviceIDs(m_objSynDeviceIDs);
}
