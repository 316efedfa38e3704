/*
 * Builds a parameter table whose visible rows follow the chosen device type, keeps the unit pair
 * consistent while it is edited, and passes the entries to the store when the user adds. A host is
 * created by name alone, other types by one channel and a unit range. Both store calls answer with
 * a text: "OK" closes the dialog, anything else is shown as a toast and leaves it open for another
 * try. The new IDs are published only after an "OK".
 */
#include "devcfg/dlgadddevice.h"

#include "app/msgbox.h"
#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "model/configrecords.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Between the widest channel label and the popup's edges.
constexpr int POPUP_ROOM = 30;

const TBL_COLUMN_CFG_S AddDeviceColumns[] = {
    {0, 200, false, false, 139},
    {1, 200, false, false, 114},
};

constexpr int MIN_UNIT = 0;
constexpr int MAX_NEW_UNIT = 255;

// Indexed by ROW_EN, so a row added or moved there needs the same change here.
const int RowLabels[CDlgAddDevice::ROW_NUM] = {169, 168, 472, 473, 116};

} // namespace

CDlgAddDevice::CDlgAddDevice(const QString &strPortName, QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(GetMsgText(469));
    setModal(true);
    setMinimumHeight(300);
    BuildUI();
    FillRows(strPortName);
    // Connected after FillRows, so that writing the preset values does not run the unit correction
    // on a half-filled table.
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgAddDevice::slDeviceTblcellChanged);
    // Called by hand because the preset type needs its rows shown or hidden before the user has
    // touched the type box.
    slDevTypeChanged();
}

CDlgAddDevice::~CDlgAddDevice() = default;

void CDlgAddDevice::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(AddDeviceColumns, 2);
    m_pTable->verticalHeader()->hide();
    m_pTable->setFixedWidth(m_pTable->maximumWidth());

    auto *pAddBtn = new QPushButton(GetMsgText(350), this);
    auto *pCancelBtn = new QPushButton(GetMsgText(4), this);
    for (QPushButton *pButton : {pAddBtn, pCancelBtn}) {
        pButton->setObjectName("greenButton");
        pButton->setFixedSize(100, 30);
    }
    connect(pAddBtn, &QPushButton::clicked, this, &CDlgAddDevice::slAddDevice);
    connect(pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 5, 0, 0);
    pButtons->addWidget(pAddBtn);
    pButtons->addWidget(pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(0);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    pLayout->addLayout(pButtons);
}

void CDlgAddDevice::FillRows(const QString &strPortName)
{
    m_pTable->setRowCount(ROW_NUM);
    for (int nRow = 0; nRow < ROW_NUM; ++nRow) {
        auto *pLabel = new QTableWidgetItem(GetMsgText(RowLabels[nRow]));
        pLabel->setFlags(Qt::ItemIsEnabled);
        pLabel->setTextAlignment(Qt::AlignCenter);
        m_pTable->setItem(nRow, 0, pLabel);
        auto *pValue = new QTableWidgetItem;
        pValue->setTextAlignment(Qt::AlignCenter);
        m_pTable->setItem(nRow, VALUE_COLUMN, pValue);
    }
    // Combo boxes cover the type and channel cells, so the items beneath them lose the editable
    // flag. Unit and name keep the default flags and are typed in directly.
    m_pTable->item(ROW_TYPE, VALUE_COLUMN)->setFlags(Qt::ItemIsEnabled);
    m_pTable->item(ROW_CHANNEL, VALUE_COLUMN)->setFlags(Qt::ItemIsEnabled);
    m_pTable->item(ROW_START_UNIT, VALUE_COLUMN)->setData(Qt::DisplayRole, 1);
    m_pTable->item(ROW_END_UNIT, VALUE_COLUMN)->setData(Qt::DisplayRole, 1);
    m_pTable->item(ROW_NAME, VALUE_COLUMN)->setText("HOST");

    ScanSerialPorts();
    // Each channel with its nickname; the item's data is its name.
    m_pChannelBox = new QComboBox(m_pTable);
    for (const PORT_INFO_PAIR &objPort : GetPresentPortInfos())
        m_pChannelBox->addItem(GetPortLabel(objPort.first), objPort.first);
    // Measured after the items are added, since the hint depends on the labels present. A widest
    // label of 260 pixels gives a popup of at least 290, even though the column itself is only 200
    // wide.
    m_pChannelBox->view()->setMinimumWidth(m_pChannelBox->view()->sizeHintForColumn(0) + POPUP_ROOM);
    if (!strPortName.isEmpty()) {
        // findData compares the stored port name, not the visible label. A preset that is not in
        // the list gives -1, and the box then stays on its first entry, just as with no preset.
        const int nIndex = m_pChannelBox->findData(strPortName);
        if (nIndex >= 0)
            m_pChannelBox->setCurrentIndex(nIndex);
    }
    m_pTable->setCellWidget(ROW_CHANNEL, VALUE_COLUMN, m_pChannelBox);

    // The type already known for the preset channel is offered first. A 0, from an empty preset or
    // from the lookup, falls back to master, so the box is never asked to preselect type 0.
    quint32 nType = strPortName.isEmpty() ? 0 : GetPortDeviceType(strPortName);
    if (nType == 0)
        nType = DEV_TYPE_MB_MASTER;
    m_pTypeBox = new CPubComboBox(m_pTable);
    m_pTypeBox->SetEnumItems(ENUM_KEY_DEVICE_TYPE, quint16(nType));
    m_pTable->setCellWidget(ROW_TYPE, VALUE_COLUMN, m_pTypeBox);
    connect(m_pTypeBox, &CPubComboBox::siUserIndexChanged, this, &CDlgAddDevice::slDevTypeChanged);
}

// Returns the unit in a cell, or -1 when it holds none, so callers need only test for a negative
// value. " 12 " gives 12; an empty cell, "abc" and "300" all give -1.
int CDlgAddDevice::CellInt(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, VALUE_COLUMN);
    bool bOk = false;
    const qlonglong nValue = pItem != nullptr ? pItem->text().trimmed().toLongLong(&bOk) : 0;
    // Anything that is no number or lies far outside counts as out of range.
    if (!bOk || nValue < MIN_UNIT || nValue > MAX_NEW_UNIT)
        return -1;
    return int(nValue);
}

// Once the constructor has connected cellChanged, a write that changes the value runs
// slDeviceTblcellChanged again before this returns.
void CDlgAddDevice::SetCellInt(int nRow, int nValue)
{
    if (QTableWidgetItem *pItem = m_pTable->item(nRow, VALUE_COLUMN))
        pItem->setData(Qt::DisplayRole, nValue);
}

void CDlgAddDevice::slDevTypeChanged()
{
    const int nType = m_pTypeBox->GetCurrItemID();
    // A host has no channel or units, and other types have no name row. An ID of 0 or below
    // matches neither branch and leaves the rows as they are.
    if (nType == DEV_TYPE_HOST) {
        for (int nRow : {ROW_CHANNEL, ROW_START_UNIT, ROW_END_UNIT})
            m_pTable->setRowHidden(nRow, true);
        m_pTable->setRowHidden(ROW_TYPE, false);
        m_pTable->setRowHidden(ROW_NAME, false);
    } else if (nType > 0) {
        for (int nRow : {ROW_TYPE, ROW_CHANNEL, ROW_START_UNIT, ROW_END_UNIT})
            m_pTable->setRowHidden(nRow, false);
        m_pTable->setRowHidden(ROW_NAME, true);
    }
}

// Each correction writes a cell and so runs this again; the pair settles
// within 0..255 with Start Unit not above End Unit.
void CDlgAddDevice::slDeviceTblcellChanged(int nRow, int nColumn)
{
    if (nColumn != VALUE_COLUMN || (nRow != ROW_START_UNIT && nRow != ROW_END_UNIT))
        return;
    const int nOther = nRow == ROW_START_UNIT ? ROW_END_UNIT : ROW_START_UNIT;
    // An unusable entry takes the other cell's value, or 1 if that one is unusable too. With End
    // Unit at 7, typing "abc" or 300 as Start Unit gives 7.
    if (CellInt(nRow) < 0) {
        const int nOtherValue = CellInt(nOther);
        SetCellInt(nRow, nOtherValue < 0 ? 1 : nOtherValue);
        return;
    }
    const int nStart = CellInt(ROW_START_UNIT);
    const int nEnd = CellInt(ROW_END_UNIT);
    if (nStart < 0 || nEnd < 0 || nStart <= nEnd)
        return;
    // The cell just edited wins and the other one follows. From 1 to 4, typing 6 as Start Unit
    // moves End Unit to 6; typing 2 as End Unit of 3 to 8 moves Start Unit to 2. The nested call
    // then finds equal values and returns.
    if (nRow == ROW_START_UNIT)
        SetCellInt(ROW_END_UNIT, nStart);
    else
        SetCellInt(ROW_START_UNIT, nEnd);
}

void CDlgAddDevice::slAddDevice()
{
    // Cleared first, so that a refused attempt leaves no IDs from an earlier one for the caller to
    // read.
    m_lstNewIDs.clear();
    const int nType = m_pTypeBox->GetCurrItemID();
    if (nType <= 0) {
        ShowToast(GetMsgText(471));
        return;
    }
    if (nType == DEV_TYPE_HOST) {
        const QString strName = m_pTable->item(ROW_NAME, VALUE_COLUMN)->text();
        if (strName.isEmpty()) {
            ShowToast(GetMsgText(645));
            return;
        }
        quint32 nNewID = 0;
        const QString strAnswer = AddHostDeviceCfg(strName.trimmed(), nNewID);
        if (strAnswer != "OK") {
            ShowToast(strAnswer);
            return;
        }
        m_lstNewIDs = {nNewID};
        accept();
        return;
    }
    // With no channel in the box, currentData() is an invalid QVariant and reads as an empty
    // string, so this also covers an empty list.
    const QString strPort = m_pChannelBox->currentData().toString();
    if (strPort.isEmpty()) {
        ShowToast(GetMsgText(470));
        return;
    }
    // A cell that holds no unit reads as one beyond the range: the store refuses it.
    const int nStart = CellInt(ROW_START_UNIT);
    const int nEnd = CellInt(ROW_END_UNIT);
    QList<quint32> lstNewIDs;
    const QString strAnswer = AddDeviceCfgs({strPort}, lstNewIDs, quint32(nType), nStart < 0 ? 0xFFFF : quint16(nStart),
                                            nEnd < 0 ? 0xFFFF : quint16(nEnd));
    if (strAnswer != "OK") {
        ShowToast(strAnswer);
        return;
    }
    m_lstNewIDs = lstNewIDs;
    accept();
}
