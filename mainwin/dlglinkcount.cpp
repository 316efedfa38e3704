/*
 * Counts link traffic and connection events per device and per channel, and shows one of the two
 * groups in a table. The start button connects the slots to CPortMgr; an event then updates
 * entries in m_mapDeviceCount and m_mapChannelCount, and the row in view if automatic refresh is
 * on. The maps hold the counts, and the table is rebuilt from them when the view changes. A timer
 * reads the same maps and sends loss counts out as curve points.
 */
#include "mainwin/dlglinkcount.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "comm/portmgr.h"
#include "mainwin/framelogformat.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int MSG_LINK_COUNT_TITLE = 728;
constexpr int MSG_CHANNEL = 168;
constexpr int MSG_RESET = 190;
constexpr int MSG_AUTO_REFRESH = 416;
constexpr int MSG_PACKET_LOSS = 414;
constexpr int MSG_SELECT_ITEMS = 417;
constexpr int COUNT_COL_ID = 0;
constexpr int COUNT_COL_NAME = 1;
constexpr int COL_LOSS_RATE = 4;
constexpr int COL_LOSS_CURVE = 10;
constexpr int COL_COUNT = 15;
// Index of the channel entry in the view list. IsDeviceView takes every other index for the device
// view, so the channel entry has to be added first.
constexpr int VIEW_CHANNEL = 0;

// The connection columns (11 to 13) show once a channel has counted a
// connection event, and the denied requests (14) once a TLS client was
// denied one: the window opens with the others whole on a 1920-wide
// screen, and they scroll into view beside them.
const TBL_COLUMN_CFG_S CountColumns[] = {
    {0, 100, false, false, 115},  {1, 200, false, false, 116}, {2, 100, false, false, 198},
    {3, 100, false, false, 199},  {4, 100, false, false, 200}, {5, 100, false, false, 201},
    {6, 100, false, false, 202},  {7, 100, false, false, 203}, {8, 100, false, false, 204},
    {9, 100, false, false, 205},  {10, 120, true, false, 206}, {11, 100, false, false, 1400},
    {12, 100, false, false, 1401}, {13, 100, false, false, 1402}, {14, 100, false, false, 1764},
};
// Columns 11 to 13 are hidden and shown as a group and column 14 on its own. These bounds,
// COL_COUNT and the rows of CountColumns have to be changed together.
constexpr int COL_FIRST_CONNECTION = 11;
constexpr int COL_DENIED = 14;

// Counter columns and the field each shows.
const struct
{
    // Columns 4 and 10 are missing here because FillCountRow sets them apart: the loss rate is
    // computed text and the curve column is a check box.
    int nColumn;
    quint32 LINK_COUNT_S::*pField;
} CounterColumns[] = {
    {2, &LINK_COUNT_S::nNormalSend}, {3, &LINK_COUNT_S::nNormalRecv}, {5, &LINK_COUNT_S::nFailedSend},
    {6, &LINK_COUNT_S::nErrorReply}, {7, &LINK_COUNT_S::nTimeout},    {8, &LINK_COUNT_S::nErrorFrame},
    {9, &LINK_COUNT_S::nErrorCheck}, {11, &LINK_COUNT_S::nRefused},   {12, &LINK_COUNT_S::nReplaced},
    {13, &LINK_COUNT_S::nLinkTimeout}, {14, &LINK_COUNT_S::nDenied},
};

// The legend and point signals name a curve by this text, so adding, removing and feeding a curve
// all have to build the name here.
QString LossCurveName(const QString &strName)
{
    return strName + GetMsgText(MSG_PACKET_LOSS);
}

} // namespace

CDlgLinkCount::CDlgLinkCount(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetMsgText(MSG_LINK_COUNT_TITLE));
    setMinimumSize(800, 500);
    BuildUI();
}

CDlgLinkCount::~CDlgLinkCount()
{
    m_pCurveTimer->stop();
}

QSize CDlgLinkCount::sizeHint() const
{
    const QMargins objMargins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    int nWidth = m_pTable->FullWidth() + objMargins.left() + objMargins.right();
    // The configured widths of hidden columns are taken off the full width: 400 pixels when all
    // four are hidden. The result does not fall under the minimum width of 800.
    for (int nColumn = COL_FIRST_CONNECTION; nColumn < COL_COUNT; ++nColumn) {
        if (m_pTable->isColumnHidden(nColumn))
            nWidth -= CountColumns[nColumn].nWidth;
    }
    return QSize(qMax(minimumWidth(), nWidth), minimumHeight());
}

void CDlgLinkCount::BuildUI()
{
    m_pStartBtn = new QPushButton(GetMsgText(MSG_START), this);
    m_pStartBtn->setFixedSize(80, 30);
    m_pStartBtn->setObjectName("checkedButton");
    m_pStartBtn->setCheckable(true);
    connect(m_pStartBtn, &QPushButton::clicked, this, &CDlgLinkCount::slBngrCount);

    m_pViewCombo = new QComboBox(this);
    m_pViewCombo->setFixedSize(100, 30);
    m_pViewCombo->addItem("  " + GetMsgText(MSG_CHANNEL));
    m_pViewCombo->addItem("  " + GetMsgText(MSG_DEVICE));
    // Connected after the items are added: the first item makes index 0 current and sends the
    // signal, and slViewTypeChanged would then use a table that is not made yet.
    connect(m_pViewCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgLinkCount::slViewTypeChanged);

    m_pResetBtn = new QPushButton(GetMsgText(MSG_RESET), this);
    m_pCurveBtn = new QPushButton(GetMsgText(MSG_CURVE), this);
    for (QPushButton *pButton : {m_pResetBtn, m_pCurveBtn}) {
        pButton->setFixedSize(80, 30);
        pButton->setObjectName("greenButton");
    }
    connect(m_pResetBtn, &QPushButton::clicked, this, &CDlgLinkCount::slResetCount);
    connect(m_pCurveBtn, &QPushButton::clicked, this, &CDlgLinkCount::slShowCurve);

    m_pAutoRefresh = new QCheckBox(GetMsgText(MSG_AUTO_REFRESH), this);
    m_pAutoRefresh->setFixedHeight(30);
    // Clearing this box stops only the updating of existing rows. Counting goes on, and a channel
    // or named device first seen in the current view still gets its row.
    m_pAutoRefresh->setChecked(true);

    auto *pControls = new QHBoxLayout;
    pControls->setAlignment(Qt::AlignLeft);
    pControls->setSpacing(5);
    pControls->setContentsMargins(0, 0, 0, 0);
    pControls->addWidget(m_pStartBtn);
    pControls->addWidget(m_pViewCombo);
    pControls->addWidget(m_pResetBtn);
    pControls->addWidget(m_pCurveBtn);
    pControls->addWidget(m_pAutoRefresh);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(CountColumns, int(sizeof(CountColumns) / sizeof(CountColumns[0])));
    ShowConnectionColumns(false);
    m_pTable->setColumnHidden(COL_DENIED, true);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_pTable, &QTableWidget::cellClicked, this, &CDlgLinkCount::slTblCellCilicked);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pControls);
    pLayout->addWidget(m_pTable);

    m_pCurveTimer = new QTimer(this);
    connect(m_pCurveTimer, &QTimer::timeout, this, &CDlgLinkCount::slRefreshCurveData);
    m_pCurveTimer->start(CURVE_PERIOD_MS);
}

bool CDlgLinkCount::IsDeviceView() const
{
    return m_pViewCombo->currentIndex() != VIEW_CHANNEL;
}

void CDlgLinkCount::ClearTable()
{
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
}

void CDlgLinkCount::FillCountRow(int nRow, const LINK_COUNT_S &stCount)
{
    // Cells without an item are skipped, so AddCountRow has to create the items first. The counts
    // go in as numeric data and not as text.
    for (const auto &stCol : CounterColumns) {
        QTableWidgetItem *pItem = m_pTable->item(nRow, stCol.nColumn);
        if (pItem != nullptr)
            pItem->setData(Qt::DisplayRole, stCount.*stCol.pField);
    }
    if (QTableWidgetItem *pRate = m_pTable->item(nRow, COL_LOSS_RATE))
        pRate->setText(LinkLossRateText(stCount));
    // The check mark is copied from the map entry, which keeps the choice when the row is rebuilt.
    m_pTable->SetCellChecked(nRow, COL_LOSS_CURVE, stCount.bLossCurve);
}

void CDlgLinkCount::AddCountRow(quint32 nID, const QString &strName, const LINK_COUNT_S &stCount)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    auto *pID = new QTableWidgetItem;
    pID->setData(Qt::DisplayRole, nID);
    pID->setTextAlignment(Qt::AlignCenter);
    pID->setFlags(Qt::ItemIsEnabled);
    m_pTable->setItem(nRow, COUNT_COL_ID, pID);
    // A connection's row shows its address under its channel's row; the
    // whole name is its tool tip.
    const QString strLink = FrameSourceLink(strName);
    auto *pName = new QTableWidgetItem(strLink.isEmpty() ? strName : strLink);
    // The shown text may be just the address, so the whole name is kept beside it as the key that
    // RowName returns for map lookups.
    pName->setData(Qt::UserRole, strName);
    if (!strLink.isEmpty())
        pName->setToolTip(BoundedShownText(strName));
    pName->setTextAlignment(Qt::AlignCenter);
    pName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // This check box selects the row for slResetCount. It is kept only in the item and is lost
    // when the table is rebuilt.
    pName->setCheckState(Qt::Unchecked);
    m_pTable->setItem(nRow, COUNT_COL_NAME, pName);
    for (int nColumn = 2; nColumn < COL_COUNT; ++nColumn) {
        if (nColumn == COL_LOSS_CURVE)
            continue;
        auto *pItem = new QTableWidgetItem;
        pItem->setTextAlignment(Qt::AlignCenter);
        pItem->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, nColumn, pItem);
    }
    m_pTable->setItem(nRow, COL_LOSS_CURVE, CKvTableWidget::NewCheckItem(true, stCount.bLossCurve));
    if (IsDeviceView())
        UpdateDeviceRow(nID, stCount);
    else
        UpdateChannelRow(strName, stCount);
}

void CDlgLinkCount::UpdateChannelRow(const QString &strName, const LINK_COUNT_S &stCount)
{
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (RowName(nRow) == strName) {
            FillCountRow(nRow, stCount);
            return;
        }
    }
}

// In the channel view the ID column holds a row number and not a device ID, so a call there could
// fill the wrong row. The callers check IsDeviceView first.
void CDlgLinkCount::UpdateDeviceRow(quint32 nDeviceID, const LINK_COUNT_S &stCount)
{
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pID = m_pTable->item(nRow, COUNT_COL_ID);
        if (pID != nullptr && pID->text().toUInt() == nDeviceID) {
            FillCountRow(nRow, stCount);
            return;
        }
    }
}

LINK_COUNT_S &CDlgLinkCount::FindOrAddDeviceCount(quint32 nDeviceID)
{
    // The reference returned points into the map, so it must not be kept past the clearing in
    // slBngrCount.
    auto objIt = m_mapDeviceCount.find(nDeviceID);
    if (objIt != m_mapDeviceCount.end())
        return objIt.value();
    objIt = m_mapDeviceCount.insert(nDeviceID, LINK_COUNT_S());
    if (IsDeviceView()) {
        // An ID without a device name is still counted but gets no row.
        const QString strName = GetDeviceName(nDeviceID);
        if (!strName.isEmpty())
            AddCountRow(nDeviceID, strName, objIt.value());
    }
    return objIt.value();
}

LINK_COUNT_S &CDlgLinkCount::FindOrAddChannelCount(const QString &strName)
{
    auto objIt = m_mapChannelCount.find(strName);
    if (objIt != m_mapChannelCount.end())
        return objIt.value();
    objIt = m_mapChannelCount.insert(strName, LINK_COUNT_S());
    if (!IsDeviceView())
        AddCountRow(quint32(m_mapChannelCount.size()), strName, objIt.value());
    return objIt.value();
}

// A frame that names its connection is counted in three entries: the device, the channel and the
// connection, which sits in the channel map under the combined name. Nothing is counted while the
// button is up, nor for a frame stamped before the start, which can still arrive if it was queued.
void CDlgLinkCount::slRecordLinkData(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                                     qint64 nTime, const QByteArray &objLinkData, const QString &strLinkName)
{
    Q_UNUSED(objLinkData)
    // A channel's state among its frames is no traffic.
    if (!m_pStartBtn->isChecked() || nTime < m_nStartMs || enType == LINK_PORT_STATE)
        return;
    const quint32 nDeviceID = GetDeviceIDByPortAddr(strPortName, nAddr);
    LINK_COUNT_S &stDevice = FindOrAddDeviceCount(nDeviceID);
    LINK_COUNT_S &stChannel = FindOrAddChannelCount(strPortName);
    CountLinkEvent(stDevice, int(enType));
    CountLinkEvent(stChannel, int(enType));
    // Once shown, the column stays until the next start, and it appears even with automatic
    // refresh off.
    if (enType == LINK_RECV_DENIED)
        m_pTable->setColumnHidden(COL_DENIED, false);
    const bool bShow = m_pAutoRefresh->isChecked();
    if (bShow && IsDeviceView())
        UpdateDeviceRow(nDeviceID, stDevice);
    else if (bShow)
        UpdateChannelRow(strPortName, stChannel);
    if (strLinkName.isEmpty())
        return;
    const QString strSource = FrameSourceText(strPortName, strLinkName);
    LINK_COUNT_S &stLink = FindOrAddChannelCount(strSource);
    CountLinkEvent(stLink, int(enType));
    if (bShow && !IsDeviceView())
        UpdateChannelRow(strSource, stLink);
}

void CDlgLinkCount::slRecordLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName)
{
    Q_UNUSED(strLinkName)
    if (!m_pStartBtn->isChecked())
        return;
    // Connection events count for the channel alone, not for the named connection or a device. The
    // channel is added before the event is judged, so even one that CountConnectionEvent turns
    // down can bring a new row.
    LINK_COUNT_S &stChannel = FindOrAddChannelCount(strPortName);
    if (!CountConnectionEvent(stChannel, int(enEvent)))
        return;
    ShowConnectionColumns(true);
    if (m_pAutoRefresh->isChecked() && !IsDeviceView())
        UpdateChannelRow(strPortName, stChannel);
}

void CDlgLinkCount::ShowConnectionColumns(bool bShow)
{
    for (int nColumn = COL_FIRST_CONNECTION; nColumn < COL_DENIED; ++nColumn)
        m_pTable->setColumnHidden(nColumn, !bShow);
}

void CDlgLinkCount::slBngrCount()
{
    // A click has already switched the button when this runs. Both old connections are dropped
    // first in either case, so a new start cannot leave a slot connected twice and each frame
    // counted double.
    for (QMetaObject::Connection *pConn : {&m_objRecvConn, &m_objEventConn}) {
        if (*pConn)
            disconnect(*pConn);
        *pConn = {};
    }
    // Stopping ends here and keeps the counts on view; a new start clears them.
    if (!m_pStartBtn->isChecked())
        return;
    m_mapDeviceCount.clear();
    m_mapChannelCount.clear();
    ClearTable();
    ShowConnectionColumns(false);
    m_pTable->setColumnHidden(COL_DENIED, true);
    // The start time is taken before connecting, so a frame stamped after the connection passes
    // the time test in slRecordLinkData.
    m_nStartMs = QDateTime::currentMSecsSinceEpoch();
    CPortMgr *pMgr = CPortMgr::GetInstance();
    m_objRecvConn = connect(pMgr, &CPortMgr::siRecvDataRaw, this, &CDlgLinkCount::slRecordLinkData);
    m_objEventConn = connect(pMgr, &CPortMgr::siLinkEvent, this, &CDlgLinkCount::slRecordLinkEvent);
}

void CDlgLinkCount::slViewTypeChanged(int nIndex)
{
    // The combo box has its new index before it sends the signal, so AddCountRow, which asks
    // IsDeviceView, agrees with nIndex.
    ClearTable();
    if (nIndex != VIEW_CHANNEL) {
        for (auto objIt = m_mapDeviceCount.cbegin(); objIt != m_mapDeviceCount.cend(); ++objIt) {
            const QString strName = GetDeviceName(objIt.key());
            if (!strName.isEmpty())
                AddCountRow(objIt.key(), strName, objIt.value());
        }
        return;
    }
    quint32 nPos = 0;
    for (auto objIt = m_mapChannelCount.cbegin(); objIt != m_mapChannelCount.cend(); ++objIt)
        AddCountRow(nPos++, objIt.key(), objIt.value());
}

LINK_COUNT_S *CDlgLinkCount::RowEntry(int nRow)
{
    if (IsDeviceView()) {
        const QTableWidgetItem *pID = m_pTable->item(nRow, COUNT_COL_ID);
        // A missing item or an unknown ID ends in a null result, which the callers test before
        // use.
        auto objIt = pID != nullptr ? m_mapDeviceCount.find(pID->text().toUInt()) : m_mapDeviceCount.end();
        return objIt != m_mapDeviceCount.end() ? &objIt.value() : nullptr;
    }
    auto objIt = m_mapChannelCount.find(RowName(nRow));
    return objIt != m_mapChannelCount.end() ? &objIt.value() : nullptr;
}

QString CDlgLinkCount::RowName(int nRow) const
{
    const QTableWidgetItem *pName = m_pTable->item(nRow, COUNT_COL_NAME);
    return pName != nullptr ? pName->data(Qt::UserRole).toString() : QString();
}

void CDlgLinkCount::slResetCount()
{
    bool bAnyChecked = false;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pName = m_pTable->item(nRow, COUNT_COL_NAME);
        if (pName == nullptr || !(pName->flags() & Qt::ItemIsUserCheckable) || pName->checkState() != Qt::Checked)
            continue;
        bAnyChecked = true;
        // Each row has its own entry, so resetting a channel leaves the rows of its connections as
        // they are. The row is redrawn at once, even with automatic refresh off.
        if (LINK_COUNT_S *pEntry = RowEntry(nRow)) {
            ResetLinkCount(*pEntry);
            FillCountRow(nRow, *pEntry);
        }
    }
    if (!bAnyChecked)
        ShowToastOver(this, GetMsgText(MSG_SELECT_ITEMS));
}

void CDlgLinkCount::slTblCellCilicked(int nRows, int nColumns)
{
    if (nColumns != COL_LOSS_CURVE)
        return;
    const QTableWidgetItem *pName = m_pTable->item(nRows, COUNT_COL_NAME);
    if (pName == nullptr)
        return;
    const bool bChecked = m_pTable->IsCellChecked(nRows, COL_LOSS_CURVE);
    // The choice goes into the map entry, where slRefreshCurveData looks for it and where it
    // outlasts a change of view.
    if (LINK_COUNT_S *pEntry = RowEntry(nRows))
        pEntry->bLossCurve = bChecked;
    // Points are named from the device name or the channel map key. The legend name therefore
    // comes from the shown text in the device view and from the whole stored name in the channel
    // view.
    const QString strCurve = LossCurveName(IsDeviceView() ? pName->text() : RowName(nRows));
    if (bChecked)
        emit siAddLegend(0, 0, strCurve, QString(), 0);
    else
        emit siDelLegend(0, 0, strCurve);
}

void CDlgLinkCount::slRefreshCurveData()
{
    if (!m_pStartBtn->isChecked())
        return;
    // One time is read for all points of a tick, so the curves line up. Both maps are scanned
    // whatever the view, and the value sent is the loss count, not the rate.
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    for (auto objIt = m_mapDeviceCount.cbegin(); objIt != m_mapDeviceCount.cend(); ++objIt) {
        if (objIt.value().bLossCurve)
            emit siAddCurveData(0, LossCurveName(GetDeviceName(objIt.key())), 0, nNow,
                                double(LinkLossCount(objIt.value())));
    }
    for (auto objIt = m_mapChannelCount.cbegin(); objIt != m_mapChannelCount.cend(); ++objIt) {
        if (objIt.value().bLossCurve)
            emit siAddCurveData(0, LossCurveName(objIt.key()), 0, nNow, double(LinkLossCount(objIt.value())));
    }
}

void CDlgLinkCount::slShowCurve()
{
    emit siShowCurve();
}
