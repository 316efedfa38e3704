/*
 * Lets the user tick data points of several devices, up to a set number. The left table lists the
 * devices, the right one the points of the current device; the ticks of all devices live in
 * m_objSelection, from which the right table is ticked again at each change of device.
 * SwitchDevice keeps the current ID, the point rows, the highlight and the group box in step.
 * m_objRowDevices and m_objRowDatas map a row to its ID and the two hashes map back, so they have
 * to change together with the tables.
 */
#include "devcfg/dlgmultidatasel.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/selectionstore.h"
#include "model/selfdata.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int MSG_MULTI_DATA_TITLE = 653;
constexpr int MSG_DEVICE_LIST = 752;
constexpr int MSG_MAX_SELECTABLE = 983;
constexpr int MSG_ID = 115;
constexpr int MSG_SELECT = 166;

constexpr int DEVICE_NAME_COLUMN = 1;
constexpr int DATA_NAME_COLUMN = 1;
constexpr int DATA_SELECT_COLUMN = 2;
constexpr int WEIGHT_BOLD = 75;
constexpr int WEIGHT_NORMAL = 50;
constexpr int MIN_DIALOG_HEIGHT = 500;
constexpr int TABLE_EXTRA_WIDTH = 20;
constexpr int LABEL_SIDE_ROOM = 12;
// Around a point's name in its cell, as the cell's margins and the grid take it.
constexpr int NAME_TEXT_ROOM = 16;
// Of the screen's width, what the dialog's frame and its other parts keep.
constexpr int SCREEN_SIDE_ROOM = 40;
const QSize BOX_SIZE(150, 30);
const QSize BUTTON_SIZE(120, 30);
const QColor CURRENT_DEVICE_BACKGROUND(0, 255, 255);

const TBL_COLUMN_CFG_S DEVICE_COLUMNS[] = {
    {0, 50, false, false, MSG_ID},
    {1, 200, false, false, MSG_DEVICE_LIST},
};
// The ID column holds the ten digits of the device's own points (4294963201).
const TBL_COLUMN_CFG_S DATA_COLUMNS[] = {
    {0, 100, false, false, MSG_ID},
    {1, 200, false, false, MSG_DATA},
    {2, 125, true, false, MSG_SELECT},
};

// The text can be selected but not edited. The item has no owner until the caller puts it in a
// table.
QTableWidgetItem *NewTextItem(const QString &strText)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignCenter);
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return pItem;
}

void SetUpTable(CKvTableWidget *pTable, const TBL_COLUMN_CFG_S *pColumns, int nCount)
{
    pTable->InitColumns(pColumns, nCount);
    pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The minimum goes 20 beyond the maximum width: 260 gives 280. FitDataNameColumn later moves
    // both by the same amount, which keeps the difference.
    pTable->setMinimumWidth(pTable->maximumWidth() + TABLE_EXTRA_WIDTH);
}

QList<SEL_DEV_DATA_S> ToSelItems(const QList<KV_DEV_DATA_S> &lstDatas)
{
    QList<SEL_DEV_DATA_S> lstItems;
    lstItems.reserve(lstDatas.size());
    for (const KV_DEV_DATA_S &stData : lstDatas) {
        SEL_DEV_DATA_S stItem;
        stItem.nDeviceID = stData.nDeviceID;
        stItem.nDataID = stData.nDataID;
        lstItems.append(stItem);
    }
    return lstItems;
}

} // namespace

// m_bHisDataOnly is set before BuildUI, because ShowDevices, its last step, filters by it.
CDlgMultiDataSel::CDlgMultiDataSel(int nDevTypeMask, int nMaxCount, const QList<SEL_DEV_DATA_S> &lstSelItems,
                                   bool bHisDataOnly, QWidget *pParent)
    : QDialog(pParent), m_bHisDataOnly(bHisDataOnly)
{
    BuildUI(nDevTypeMask, nMaxCount, lstSelItems);
}

CDlgMultiDataSel::CDlgMultiDataSel(int nDevTypeMask, int nMaxCount, const QList<KV_DEV_DATA_S> &lstSelDatas,
                                   bool bHisDataOnly, QWidget *pParent)
    : QDialog(pParent), m_bHisDataOnly(bHisDataOnly)
{
    BuildUI(nDevTypeMask, nMaxCount, ToSelItems(lstSelDatas));
}

CDlgMultiDataSel::~CDlgMultiDataSel() = default;

void CDlgMultiDataSel::BuildUI(int nDevTypeMask, int nMaxCount, const QList<SEL_DEV_DATA_S> &lstGiven)
{
    setWindowTitle(GetMsgText(MSG_MULTI_DATA_TITLE));
    setModal(true);
    setMinimumHeight(MIN_DIALOG_HEIGHT);

    // The selection gets its limit before the given points go in, as KeepExistingPoints appends to
    // it.
    m_objSelection = CDataSelection(nMaxCount);
    KeepExistingPoints(lstGiven);
    m_nCurrDeviceID = 0;

    m_pChannelBox = new QComboBox(this);
    m_pChannelBox->setFixedSize(BOX_SIZE);
    m_pChannelBox->addItem(GetMsgText(MSG_ALL_CHANNEL));
    ScanSerialPorts();
    m_objChannels = GetPresentPortInfos();
    // Item n of the box is entry n - 1 of m_objChannels, since item 0 stands for all channels;
    // slDataChannlChanged relies on this. A channel without a second text is listed by its first.
    for (const PORT_INFO_PAIR &objChannel : qAsConst(m_objChannels))
        m_pChannelBox->addItem(objChannel.second.isEmpty() ? objChannel.first : objChannel.second);
    // Connected only after filling: the first item added makes index 0 current, and the slot would
    // then use the device table, which is not made yet.
    connect(m_pChannelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgMultiDataSel::slDataChannlChanged);

    m_pGroupBox = new QComboBox(this);
    m_pGroupBox->setFixedSize(BOX_SIZE);
    connect(m_pGroupBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgMultiDataSel::slDataGroupChanged);

    m_pSearchBox = new CSearchBox(this);
    m_pMaxLabel = new QLabel(GetMsgText(MSG_MAX_SELECTABLE) + QString::number(nMaxCount), this);
    m_pMaxLabel->setFixedHeight(30);
    m_pMaxLabel->setAlignment(Qt::AlignCenter);
    // Room on both sides, so the text neither meets the search box nor the
    // dialog's edge at the dialog's own width.
    m_pMaxLabel->setMinimumWidth(m_pMaxLabel->fontMetrics().horizontalAdvance(m_pMaxLabel->text()) + 2 * LABEL_SIDE_ROOM);

    auto *pTopRow = new QHBoxLayout;
    pTopRow->setSpacing(5);
    pTopRow->setContentsMargins(0, 0, 0, 0);
    pTopRow->addWidget(m_pChannelBox);
    pTopRow->addWidget(m_pGroupBox);
    pTopRow->addWidget(m_pSearchBox);
    pTopRow->addStretch();
    pTopRow->addWidget(m_pMaxLabel);

    m_pDeviceTable = new CKvTableWidget(this);
    SetUpTable(m_pDeviceTable, DEVICE_COLUMNS, int(std::size(DEVICE_COLUMNS)));
    m_pDeviceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_pDeviceTable, &QTableWidget::cellClicked, this, &CDlgMultiDataSel::slDeviceChanged);
    m_pDataTable = new CKvTableWidget(this);
    SetUpTable(m_pDataTable, DATA_COLUMNS, int(std::size(DATA_COLUMNS)));
    connect(m_pDataTable, &QTableWidget::cellClicked, this, &CDlgMultiDataSel::slDataSelChanged);
    m_pSearchBox->SetSearchTable(m_pDataTable, DATA_NAME_COLUMN);

    auto *pMiddleRow = new QHBoxLayout;
    pMiddleRow->setSpacing(5);
    pMiddleRow->setContentsMargins(0, 0, 0, 0);
    pMiddleRow->addWidget(m_pDeviceTable);
    pMiddleRow->addWidget(m_pDataTable);

    auto *pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    auto *pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {pOkBtn, pCancelBtn}) {
        pButton->setFixedSize(BUTTON_SIZE);
        pButton->setObjectName("greenButton");
    }
    connect(pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pBottomRow = new QHBoxLayout;
    pBottomRow->setSpacing(30);
    pBottomRow->setContentsMargins(0, 0, 0, 0);
    pBottomRow->setAlignment(Qt::AlignCenter);
    pBottomRow->addWidget(pOkBtn);
    pBottomRow->addWidget(pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(pTopRow);
    pLayout->addLayout(pMiddleRow);
    pLayout->addLayout(pBottomRow);

    // Comes last because it fills both tables and the group box and reads the selection, so all of
    // them have to exist.
    ShowDevices(nDevTypeMask);
}

// Drops given points that have a zero ID or no record under their device, and keeps the order of
// the rest. Fifty points of two devices cost two calls of GetDeviceDataCfgs.
void CDlgMultiDataSel::KeepExistingPoints(const QList<SEL_DEV_DATA_S> &lstGiven)
{
    // One look at each device's data points instead of one per given point.
    QHash<quint32, QSet<quint32>> hashDeviceDataIDs;
    for (const SEL_DEV_DATA_S &stItem : lstGiven) {
        if (stItem.nDeviceID == 0 || stItem.nDataID == 0)
            continue;
        auto it = hashDeviceDataIDs.find(stItem.nDeviceID);
        if (it == hashDeviceDataIDs.end()) {
            QSet<quint32> objIDs;
            QList<DEVICE_DATA_PARA_S> lstCfgs;
            GetDeviceDataCfgs(stItem.nDeviceID, lstCfgs);
            for (const DEVICE_DATA_PARA_S &stCfg : qAsConst(lstCfgs))
                objIDs.insert(stCfg.ID);
            it = hashDeviceDataIDs.insert(stItem.nDeviceID, objIDs);
        }
        // Self data IDs are never among the records, so they fall out here.
        if (it->contains(stItem.nDataID))
            m_objSelection.Append(stItem);
    }
}

// Lists the devices that pass the filters and opens the first of them, or the device of the first
// selected point if there is a selection. ID 0 stands for no device.
void CDlgMultiDataSel::ShowDevices(int nDevTypeMask)
{
    m_pDeviceTable->setRowCount(0);
    m_objRowDevices.clear();
    m_hashDeviceRows.clear();
    m_nCurrDeviceID = 0;

    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    HIS_DATA_SEL_MAP mapHisCfgs;
    if (m_bHisDataOnly)
        GetHisDataCfgs(mapHisCfgs);
    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices)) {
        // The type is tested as a bit: mask 5 lets types 1 and 4 through and skips type 2.
        if ((int(stDevice.DeviceType) & nDevTypeMask) == 0)
            continue;
        if (m_bHisDataOnly && !mapHisCfgs.contains(stDevice.ID))
            continue;
        const int nRow = m_pDeviceTable->rowCount();
        m_pDeviceTable->insertRow(nRow);
        m_pDeviceTable->setItem(nRow, 0, NewTextItem(QString::number(stDevice.ID)));
        m_pDeviceTable->setItem(nRow, DEVICE_NAME_COLUMN, NewTextItem(stDevice.Name));
        // Appended in step with insertRow, so list index and table row are the same number; the
        // hash holds the way back.
        m_objRowDevices.append(stDevice.ID);
        m_hashDeviceRows.insert(stDevice.ID, nRow);
        if (m_nCurrDeviceID == 0)
            m_nCurrDeviceID = stDevice.ID;
    }

    // Devices with selected points are bold from the start. One that the filters left out has no
    // row, and SetDeviceBold passes over it.
    if (!m_objSelection.IsEmpty()) {
        const QList<SEL_DEV_DATA_S> lstItems = m_objSelection.Items();
        m_nCurrDeviceID = lstItems.first().nDeviceID;
        for (const SEL_DEV_DATA_S &stItem : lstItems)
            SetDeviceBold(stItem.nDeviceID, true);
    }

    ShowDeviceData(m_nCurrDeviceID);
    HighlightDevice(m_nCurrDeviceID);
    FillGroupCombo(m_nCurrDeviceID);
}

// Fills the next free row, which the caller must have made already, as setItem does not add rows.
// If an ID comes twice, the hash keeps the first row.
void CDlgMultiDataSel::AddDataRow(quint32 nDataID, const QString &strName)
{
    const int nRow = m_objRowDatas.size();
    m_pDataTable->setItem(nRow, 0, NewTextItem(QString::number(nDataID)));
    m_pDataTable->setItem(nRow, DATA_NAME_COLUMN, NewTextItem(strName));
    m_pDataTable->setItem(nRow, DATA_SELECT_COLUMN, CKvTableWidget::NewCheckItem(true, false));
    m_objRowDatas.append(nDataID);
    if (!m_hashDataRows.contains(nDataID))
        m_hashDataRows.insert(nDataID, nRow);
}

// Rebuilds the right table from the records and then sets the ticks from m_objSelection, so they
// survive a change of device. Self data points come first when they are shown.
void CDlgMultiDataSel::ShowDeviceData(quint32 nDeviceID)
{
    m_pDataTable->setRowCount(0);
    m_objRowDatas.clear();
    m_hashDataRows.clear();
    m_nTickedRows = 0;

    QList<SELF_DATA_INFO_S> lstSelf;
    if (m_bShowSelfData)
        GetSelfDataList(lstSelf);
    QList<DEVICE_DATA_PARA_S> lstCfgs;
    GetDeviceDataCfgs(nDeviceID, lstCfgs);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nDeviceID, stDevice);
    QSet<quint32> objHisIDs;
    if (m_bHisDataOnly) {
        QList<quint32> lstHisIDs;
        GetDeviceHisDataCfg(nDeviceID, lstHisIDs);
        objHisIDs = QSet<quint32>(lstHisIDs.cbegin(), lstHisIDs.cend());
    }

    m_pDataTable->setUpdatesEnabled(false);
    // Makes room for the largest possible count and cuts back after filling: 2 self data points
    // and 10 records, 4 of them in the history selection, give 12 rows first and 6 in the end.
    m_pDataTable->setRowCount(lstSelf.size() + lstCfgs.size());
    for (const SELF_DATA_INFO_S &stSelf : qAsConst(lstSelf))
        AddDataRow(stSelf.nDataID, stSelf.strName);
    for (const DEVICE_DATA_PARA_S &stCfg : qAsConst(lstCfgs)) {
        if (!m_bHisDataOnly || objHisIDs.contains(stCfg.ID))
            AddDataRow(stCfg.ID, DataPointLabel(stCfg, int(stDevice.DeviceType), stDevice.AddrUIMode));
    }
    m_pDataTable->setRowCount(m_objRowDatas.size());
    FitDataNameColumn();

    // New rows start visible, so the group chosen in the box is applied again. That counts when
    // SetShowSelfData refills the same device; after a change of device FillGroupCombo goes back
    // to all data.
    slDataGroupChanged();
    for (quint32 nDataID : m_objSelection.DeviceDataIDs(nDeviceID)) {
        // A selected point without a row, such as a self data point while those are not shown,
        // stays in the selection but is not counted here. The check on the cell keeps an ID met
        // twice from counting twice.
        const int nRow = m_hashDataRows.value(nDataID, -1);
        if (nRow >= 0 && !m_pDataTable->IsCellChecked(nRow, DATA_SELECT_COLUMN)) {
            m_pDataTable->SetCellChecked(nRow, DATA_SELECT_COLUMN, true);
            ++m_nTickedRows;
        }
    }
    m_pDataTable->setUpdatesEnabled(true);
}

void CDlgMultiDataSel::FitDataNameColumn()
{
    // The names are read whole: the column widens to the shown device's
    // longest, and the table and the dialog with it, as far as the screen
    // leaves room (beyond that the table scrolls sideways).
    const int nNominal = DATA_COLUMNS[DATA_NAME_COLUMN].nWidth;
    int nWidth = nNominal;
    const QFontMetrics objMetrics(m_pDataTable->font());
    // Rows hidden by a group are measured too, so choosing a group leaves the width alone.
    for (int nRow = 0; nRow < m_pDataTable->rowCount(); ++nRow) {
        if (const QTableWidgetItem *pItem = m_pDataTable->item(nRow, DATA_NAME_COLUMN))
            nWidth = std::max(nWidth, objMetrics.horizontalAdvance(pItem->text()) + NAME_TEXT_ROOM);
    }
    const QScreen *pScreen = screen();
    if (pScreen != nullptr) {
        // The table's minimum width already contains the column, with any growth from an earlier
        // device, so the column is taken off to leave what the rest needs.
        const int nOthers = m_pDeviceTable->minimumWidth() + m_pDataTable->minimumWidth()
                            - m_pDataTable->columnWidth(DATA_NAME_COLUMN) + SCREEN_SIDE_ROOM;
        // With a longest name of 300 + 16 = 316, a rest of 700 and a screen of 1000, the column
        // gets 300. If less than 200 were left, it would still get 200.
        nWidth = std::max(nNominal, std::min(nWidth, pScreen->availableGeometry().width() - nOthers));
    }
    // Negative when the device before had longer names: from 316 back to 200 is -116, and column,
    // minimum and maximum all shrink by it.
    const int nGrowth = nWidth - m_pDataTable->columnWidth(DATA_NAME_COLUMN);
    if (nGrowth == 0)
        return;
    m_pDataTable->setColumnWidth(DATA_NAME_COLUMN, nWidth);
    m_pDataTable->setMinimumWidth(m_pDataTable->minimumWidth() + nGrowth);
    m_pDataTable->setMaximumWidth(m_pDataTable->maximumWidth() + nGrowth);
    // Only a dialog already on screen has to be resized here; the first show takes its size from
    // the layout.
    if (isVisible())
        adjustSize();
}

void CDlgMultiDataSel::HighlightDevice(quint32 nDeviceID)
{
    // An ID without a row gives -1, which matches no row, so HighlightDevice(0) clears the
    // background everywhere.
    const int nCurrRow = m_hashDeviceRows.value(nDeviceID, -1);
    for (int nRow = 0; nRow < m_pDeviceTable->rowCount(); ++nRow) {
        const QBrush objBrush = nRow == nCurrRow ? QBrush(CURRENT_DEVICE_BACKGROUND) : QBrush();
        for (int nColumn = 0; nColumn < m_pDeviceTable->columnCount(); ++nColumn) {
            if (QTableWidgetItem *pItem = m_pDeviceTable->item(nRow, nColumn))
                pItem->setBackground(objBrush);
        }
    }
}

void CDlgMultiDataSel::FillGroupCombo(quint32 nDeviceID)
{
    // Clearing sends index -1, which slDataGroupChanged ignores; the first item added sends 0 and
    // makes it show all rows.
    m_pGroupBox->clear();
    if (nDeviceID == 0)
        return;
    m_pGroupBox->addItem(GetMsgText(MSG_ALL_DATA));
    m_pGroupBox->addItems(GetDeviceGroups(nDeviceID));
}

// The order counts. The current ID is set first because slDataGroupChanged, called from
// ShowDeviceData, looks up records by it; the group box is filled last because its reset has to
// act on the new rows.
void CDlgMultiDataSel::SwitchDevice(quint32 nDeviceID)
{
    m_nCurrDeviceID = nDeviceID;
    ShowDeviceData(nDeviceID);
    HighlightDevice(nDeviceID);
    FillGroupCombo(nDeviceID);
}

// Shows by the weight of its name whether a device has ticked points. A device without a row is
// passed over, and a weight that is right already is left alone.
void CDlgMultiDataSel::SetDeviceBold(quint32 nDeviceID, bool bBold)
{
    const int nRow = m_hashDeviceRows.value(nDeviceID, -1);
    QTableWidgetItem *pItem = nRow >= 0 ? m_pDeviceTable->item(nRow, DEVICE_NAME_COLUMN) : nullptr;
    if (pItem == nullptr)
        return;
    QFont objFont = pItem->font();
    const int nWeight = bBold ? WEIGHT_BOLD : WEIGHT_NORMAL;
    if (objFont.weight() == nWeight)
        return;
    objFont.setWeight(nWeight);
    pItem->setFont(objFont);
}

void CDlgMultiDataSel::SetShowSelfData(bool bShow)
{
    m_bShowSelfData = bShow;
    ShowDeviceData(m_nCurrDeviceID);
}

// Covers all devices, not just the shown one. Ticks change the selection at once and Cancel does
// not undo them, so the caller has to go by the dialog's result.
void CDlgMultiDataSel::GetSelItems(QList<SEL_DEV_DATA_S> &lstItems) const
{
    lstItems = m_objSelection.Items();
}

void CDlgMultiDataSel::GetSelDevDatas(QList<KV_DEV_DATA_S> &lstDatas) const
{
    lstDatas.clear();
    for (const SEL_DEV_DATA_S &stItem : m_objSelection.Items()) {
        KV_DEV_DATA_S stData;
        stData.nDeviceID = stItem.nDeviceID;
        stData.nDataID = stItem.nDataID;
        lstDatas.append(stData);
    }
}

void CDlgMultiDataSel::slDeviceChanged(int nRow, int)
{
    if (nRow < 0 || nRow >= m_objRowDevices.size())
        return;
    const quint32 nDeviceID = m_objRowDevices.at(nRow);
    // A click on the current device changes nothing, which keeps its group filter.
    if (nDeviceID == m_nCurrDeviceID)
        return;
    SwitchDevice(nDeviceID);
}

void CDlgMultiDataSel::slDataChannlChanged()
{
    const int nIndex = m_pChannelBox->currentIndex();
    if (nIndex < 0)
        return;
    if (nIndex == 0) {
        for (int nRow = 0; nRow < m_pDeviceTable->rowCount(); ++nRow)
            m_pDeviceTable->setRowHidden(nRow, false);
        return;
    }
    // With 3 channels, index 3 reads entry 2 and is the last valid one; index 4 stops here.
    if (m_objChannels.size() < nIndex) {
        qDebug() << "Invalid Channl Num:" << m_objChannels.size() << nIndex;
        return;
    }
    const QString strChannel = m_objChannels.at(nIndex - 1).first;
    for (int nRow = 0; nRow < m_objRowDevices.size(); ++nRow) {
        DEVICE_PARA_S stDevice;
        if (GetDeviceCfg(m_objRowDevices.at(nRow), stDevice))
            m_pDeviceTable->setRowHidden(nRow, !stDevice.PORTS.contains(strChannel));
    }

    // The current device stays if its row is still visible. Otherwise the first visible one takes
    // over, and if none is left the point side is emptied.
    const int nCurrRow = m_hashDeviceRows.value(m_nCurrDeviceID, -1);
    if (nCurrRow >= 0 && !m_pDeviceTable->isRowHidden(nCurrRow))
        return;
    for (int nRow = 0; nRow < m_objRowDevices.size(); ++nRow) {
        if (!m_pDeviceTable->isRowHidden(nRow)) {
            SwitchDevice(m_objRowDevices.at(nRow));
            return;
        }
    }
    // The row list, the hash and the tick count are emptied with the table, so that nothing still
    // refers to points of the device now hidden.
    m_nCurrDeviceID = 0;
    m_pDataTable->setRowCount(0);
    m_objRowDatas.clear();
    m_hashDataRows.clear();
    m_nTickedRows = 0;
    HighlightDevice(0);
    m_pGroupBox->clear();
}

void CDlgMultiDataSel::slDataGroupChanged()
{
    const int nIndex = m_pGroupBox->currentIndex();
    if (nIndex < 0)
        return;
    if (nIndex == 0) {
        for (int nRow = 0; nRow < m_pDataTable->rowCount(); ++nRow)
            m_pDataTable->setRowHidden(nRow, false);
        return;
    }
    const QString strGroup = m_pGroupBox->currentText();
    if (strGroup.isEmpty())
        return;
    QList<DEVICE_DATA_PARA_S> lstCfgs;
    GetDeviceDataCfgs(m_nCurrDeviceID, lstCfgs);
    QHash<quint32, bool> hashInGroup;
    for (const DEVICE_DATA_PARA_S &stCfg : qAsConst(lstCfgs))
        hashInGroup.insert(stCfg.ID, stCfg.GROUPS.contains(strGroup));
    for (int nRow = 0; nRow < m_objRowDatas.size(); ++nRow) {
        // Rows without a record (self data points) keep their visibility.
        auto it = hashInGroup.constFind(m_objRowDatas.at(nRow));
        if (it != hashInGroup.constEnd() && !it.value())
            m_pDataTable->setRowHidden(nRow, true);
    }
}

// Clicks outside the select column are ignored. The state of the clicked cell decides whether the
// point is ticked or unticked in m_objSelection, and the table then follows the selection's
// answer.
void CDlgMultiDataSel::slDataSelChanged(int nRow, int nColumn)
{
    if (nColumn != DATA_SELECT_COLUMN || nRow < 0 || nRow >= m_objRowDatas.size())
        return;
    const quint32 nDataID = m_objRowDatas.at(nRow);

    if (m_pDataTable->IsCellChecked(nRow, DATA_SELECT_COLUMN)) {
        QList<SEL_DEV_DATA_S> lstReplaced;
        const SEL_TICK_RESULT_EN enResult = m_objSelection.Tick(m_nCurrDeviceID, nDataID, &lstReplaced);
        if (enResult == SEL_TICK_REFUSED) {
            // The selection did not take the point, so the cell goes back to unticked.
            // m_nTickedRows has not been raised yet and needs no change.
            m_pDataTable->SetCellChecked(nRow, DATA_SELECT_COLUMN, false);
            ShowRefusal();
            return;
        }
        // If ticking B makes Tick hand back A of the same device, the count goes from 1 to 2 and,
        // once A's row is cleared, back to 1, so the device stays bold.
        ++m_nTickedRows;
        for (const SEL_DEV_DATA_S &stOld : qAsConst(lstReplaced)) {
            SetDeviceBold(stOld.nDeviceID, false);
            if (stOld.nDeviceID != m_nCurrDeviceID)
                continue;
            const int nOldRow = m_hashDataRows.value(stOld.nDataID, -1);
            if (nOldRow >= 0 && nOldRow != nRow && m_pDataTable->IsCellChecked(nOldRow, DATA_SELECT_COLUMN)) {
                m_pDataTable->SetCellChecked(nOldRow, DATA_SELECT_COLUMN, false);
                --m_nTickedRows;
            }
        }
    } else {
        m_objSelection.Untick(m_nCurrDeviceID, nDataID);
        --m_nTickedRows;
    }
    // Set last, as the loop may have taken the bold off the current device. The count covers the
    // ticked rows of the shown device only.
    SetDeviceBold(m_nCurrDeviceID, m_nTickedRows > 0);
}

// Refusals that arrive before the event loop runs again share one toast; the zero timer then
// clears the flag. With the dialog as its context, the timer does nothing once the dialog is gone.
void CDlgMultiDataSel::ShowRefusal()
{
    if (m_bRefusalShown)
        return;
    m_bRefusalShown = true;
    ShowToast(GetMsgText(MSG_MAX_REACHED));
    QTimer::singleShot(0, this, [this]() { m_bRefusalShown = false; });
}
