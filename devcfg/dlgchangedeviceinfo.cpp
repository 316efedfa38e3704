/*
 * Edits working copies of a device's parameters and hands them to the store together on OK. Name
 * and unit stay in their cells until then, while channels, bind mode and bound device are picked
 * in dialogs opened by a double click and kept in members. The device type decides which rows show
 * and which double clicks act. Once the store has accepted the record, an update command goes out
 * for the device and the dialog closes.
 */
#include "devcfg/dlgchangedeviceinfo.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "devcfg/devicechannels.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgenumselect.h"
#include "device/deviceagent.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const TBL_COLUMN_CFG_S ChangeDeviceColumns[] = {
    {0, 200, false, false, 139},
    {1, 200, false, false, 114},
};

constexpr int ENUM_KEY_BIND_MODE = 13;
constexpr int MAX_CHANGED_UNIT = 255;

// One message number per ROW_EN value, in the same order.
const int RowLabels[CDlgChangeDeviceInfo::ROW_NUM] = {116, 168, 122, 251, 395};

} // namespace

// m_stDevice keeps the record as it was handed in; picks go to the separate members. Cancelling
// therefore has nothing to undo.
CDlgChangeDeviceInfo::CDlgChangeDeviceInfo(quint32 nDeviceID, const DEVICE_PARA_S &stDevice, QWidget *pParent)
    : QDialog(pParent), m_stDevice(stDevice), m_lstPorts(stDevice.PORTS), m_nBindMode(stDevice.BindMode),
      m_nBindDeviceID(stDevice.BindDeviceID), m_nDeviceID(nDeviceID)
{
    setWindowTitle(GetMsgText(385));
    setModal(true);
    setFixedSize(412, 300);
    BuildUI();
    FillRows();
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgChangeDeviceInfo::slDeviceTblcellDoubleClicked);
}

CDlgChangeDeviceInfo::~CDlgChangeDeviceInfo() = default;

void CDlgChangeDeviceInfo::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(ChangeDeviceColumns, 2);
    m_pTable->verticalHeader()->hide();

    m_pOkBtn = new QPushButton(GetMsgText(3), this);
    m_pCancelBtn = new QPushButton(GetMsgText(4), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setObjectName("greenButton");
        pButton->setFixedSize(120, 30);
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgChangeDeviceInfo::slChanging);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addStretch();
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(5);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pButtons);
}

void CDlgChangeDeviceInfo::FillRows()
{
    const Qt::Alignment enAlign = Qt::AlignLeft | Qt::AlignVCenter;
    m_pTable->setRowCount(ROW_NUM);
    for (int nRow = 0; nRow < ROW_NUM; ++nRow) {
        auto *pLabel = new QTableWidgetItem(GetMsgText(RowLabels[nRow]));
        pLabel->setFlags(Qt::ItemIsEnabled);
        pLabel->setTextAlignment(enAlign);
        m_pTable->setItem(nRow, 0, pLabel);
        auto *pValue = new QTableWidgetItem;
        pValue->setTextAlignment(enAlign);
        m_pTable->setItem(nRow, VALUE_COLUMN, pValue);
    }
    // Leaves out the editable flag, so a double click on these cells opens a picker and not a text
    // editor. Name and unit keep the default flags and are edited in place.
    const Qt::ItemFlags enFixed = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    m_pTable->item(ROW_NAME, VALUE_COLUMN)->setText(m_stDevice.Name);
    m_pTable->item(ROW_CHANNEL, VALUE_COLUMN)->setFlags(enFixed);
    ShowChannels();
    m_pTable->item(ROW_UNIT, VALUE_COLUMN)->setData(Qt::DisplayRole, int(m_stDevice.Addr));
    QTableWidgetItem *pMode = m_pTable->item(ROW_BIND_MODE, VALUE_COLUMN);
    pMode->setFlags(enFixed);
    pMode->setText(GetEnumName(ENUM_KEY_BIND_MODE, m_nBindMode));
    QTableWidgetItem *pBound = m_pTable->item(ROW_BIND_DEVICE, VALUE_COLUMN);
    pBound->setFlags(enFixed);
    // An ID of 0 stands for no bound device and is shown as an empty cell, without a name lookup.
    pBound->setText(m_nBindDeviceID == 0 ? QString() : GetDeviceName(m_nBindDeviceID));

    // A host shows only its name, a master also its channels and unit, and other types all five
    // rows. Hidden rows keep their items, which matters because slChanging reads the unit cell for
    // every type, a host included.
    switch (m_stDevice.DeviceType) {
    case DEV_TYPE_HOST:
        for (int nRow : {ROW_CHANNEL, ROW_UNIT, ROW_BIND_MODE, ROW_BIND_DEVICE})
            m_pTable->setRowHidden(nRow, true);
        break;
    case DEV_TYPE_MB_MASTER:
        m_pTable->setRowHidden(ROW_BIND_MODE, true);
        m_pTable->setRowHidden(ROW_BIND_DEVICE, true);
        break;
    default:
        break;
    }
}

// Writes into the item FillRows creates, so it can run only once the rows exist. It shows the
// picked channels in m_lstPorts, which may differ from the stored ones until OK.
void CDlgChangeDeviceInfo::ShowChannels()
{
    QString strText;
    QString strToolTip;
    FormatChannelList(m_lstPorts, strText, strToolTip);
    QTableWidgetItem *pItem = m_pTable->item(ROW_CHANNEL, VALUE_COLUMN);
    pItem->setText(strText);
    pItem->setToolTip(BoundedShownText(strToolTip));
}

void CDlgChangeDeviceInfo::slDeviceTblcellDoubleClicked(int nRow, int nColumn)
{
    if (nColumn != VALUE_COLUMN)
        return;
    // Both bind rows react for a simulated slave only, whatever rows happen to be visible.
    const bool bSlave = m_stDevice.DeviceType == DEV_TYPE_MB_SLAVE;
    if (nRow == ROW_CHANNEL) {
        QStringList lstChosen;
        if (!SelectDeviceChannels(m_stDevice.DeviceType, m_nDeviceID, m_stDevice.PORTS, lstChosen))
            return;
        if (lstChosen.isEmpty()) {
            ShowToast(GetMsgText(388));
            return;
        }
        m_lstPorts = lstChosen;
        ShowChannels();
    } else if (nRow == ROW_BIND_MODE && bSlave) {
        CDlgEnumSelect objDlg(ENUM_KEY_BIND_MODE, m_nBindMode, GetMsgText(389), this);
        // The sign is checked before the cast below, since -1 would become 65535 as a quint16. A
        // cancel leaves both the member and the cell as they were.
        if (ExecDialog(&objDlg) != QDialog::Accepted || objDlg.GetSelValue() < 0)
            return;
        m_nBindMode = quint16(objDlg.GetSelValue());
        m_pTable->item(ROW_BIND_MODE, VALUE_COLUMN)->setText(GetEnumName(ENUM_KEY_BIND_MODE, m_nBindMode));
    } else if (nRow == ROW_BIND_DEVICE && bSlave) {
        CDlgDeviceSel objDlg(m_nDeviceID, DEV_TYPE_MB_MASTER, this);
        // Set before the dialog runs, because only one device can be bound.
        objDlg.SetSingleSelect(true);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        QList<quint32> lstIDs;
        objDlg.GetSelDeviceIDs(lstIDs);
        // OK with nothing selected also ends here, and the earlier binding is kept.
        if (lstIDs.size() != 1) {
            ShowToast(GetMsgText(390));
            return;
        }
        m_nBindDeviceID = lstIDs.first();
        m_pTable->item(ROW_BIND_DEVICE, VALUE_COLUMN)->setText(GetDeviceName(m_nBindDeviceID));
    }
}

void CDlgChangeDeviceInfo::slChanging()
{
    bool bOk = false;
    // Parsed as a 64-bit number, so that an entry such as 70000 is read in full and then fails the
    // range check instead of being cut to 16 bits. An empty cell fails through bOk and gets the
    // same message.
    const qlonglong nUnit = m_pTable->item(ROW_UNIT, VALUE_COLUMN)->text().trimmed().toLongLong(&bOk);
    if (!bOk || nUnit < 0 || nUnit > MAX_CHANGED_UNIT) {
        ShowToast(GetMsgText(333));
        return;
    }
    // Starts from the whole record, so that fields this dialog does not offer go back to the store
    // with the values they came with.
    DEVICE_PARA_S stChanged = m_stDevice;
    stChanged.ID = m_nDeviceID;
    stChanged.Name = m_pTable->item(ROW_NAME, VALUE_COLUMN)->text();
    stChanged.PORTS = m_lstPorts;
    stChanged.Addr = quint16(nUnit);
    stChanged.BindMode = m_nBindMode;
    stChanged.BindDeviceID = m_nBindDeviceID;
    const QString strAnswer = ModifyDeviceCfg(stChanged);
    if (strAnswer != "OK") {
        ShowToast(strAnswer);
        return;
    }
    // Sent only after the store has taken the change; a refusal returns earlier and triggers no
    // command.
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_UPDATE_ATTR);
    accept();
}
