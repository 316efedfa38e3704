/*
 * Fills a two-column table from one data point's simulation settings and builds new settings from
 * it on request. The cell texts, the time axis combo box and three members (strategy, bound
 * device, bound point) hold the edited state; the caller's record is only read. Typed edits go
 * through slTblInfoChanged, which applies the row rules, while a double click opens a dialog for
 * values that are picked. RefreshDemoCurve draws from GetSimulPara, the same function the caller
 * reads, so the curve follows what OK would hand over.
 */
#include "devcfg/dlgsimuldata.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "app/utility.h"
#include "devcfg/dataselection.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlginputmultidata.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/simulcelldelegate.h"
#include "devcfg/simulrules.h"
#include "device/simulation.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "widgets/customplot.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/tblcolumncfg.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MSG_SIMUL_TITLE = 654;
constexpr int MSG_ILLUSTRATION = 655;
constexpr int MSG_EXAMPLE = 656;
constexpr int MSG_STRATEGY = 657;
constexpr int MSG_SELECT_STRATEGY = 849;
constexpr int MSG_SELECT_ENUM = 850;
constexpr int MSG_PICTURE_LINE = 747;
constexpr int ENUM_STRATEGY = 3;
constexpr int ENUM_TIME_AXIS = 24;
// The time axis choice whose example curve starts at today's midnight; with other choices it
// starts at the application's start time.
constexpr int TIME_AXIS_MIDNIGHT = 2;
constexpr int DEMO_POINTS = 1000;
constexpr int BIND_DEVICE_MASK = 5;
constexpr int COLUMN_WIDTH = 200;

const TBL_COLUMN_CFG_S s_stSimulColumns[] = {
    {0, COLUMN_WIDTH, false, false, 139},
    {1, COLUMN_WIDTH, false, false, 114},
};

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3, not as
// 0.30000000000000004.
QString NumText(double dValue)
{
    return QString::number(dValue, 'g', 10);
}

} // namespace

// Keeps the pointer, not a copy, so a record passed in must outlive the dialog: the show type, the
// enum list and the base of the example curve are read from it on later edits too.
CDlgSimulData::CDlgSimulData(const DEVICE_DATA_PARA_S *pData, QWidget *pParent) : QDialog(pParent), m_pData(pData)
{
    // Stands in for a null record so that m_pData can be used without a check everywhere else;
    // being static, it outlives the dialogs that point to it.
    static const DEVICE_DATA_PARA_S s_stEmpty;
    if (m_pData == nullptr)
        m_pData = &s_stEmpty;
    setWindowTitle(GetMsgText(MSG_SIMUL_TITLE));
    setMinimumSize(1000, 600);
    BuildUI();
}

// The order matters. The picture label and the table must exist before ShowSimulPara, which uses
// both, and the edit signals are connected last, when the widgets their slots touch are all there.
void CDlgSimulData::BuildUI()
{
    m_pPicture = new QLabel(this);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pPicture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_pTable = new CKvTableWidget(this);
    // The 2 is the number of entries in s_stSimulColumns and has to change with that array.
    m_pTable->InitColumns(s_stSimulColumns, 2);
    m_pTable->verticalHeader()->hide();
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for both columns, the frame and a vertical scroll bar. With the horizontal bar switched
    // off, a narrower table would cut off part of the value column.
    m_pTable->setFixedWidth(2 * COLUMN_WIDTH + 2 * m_pTable->frameWidth() + m_pTable->verticalScrollBar()->sizeHint().width());
    // Must come before the rows are filled, since QTableWidget does not take items for rows beyond
    // its row count.
    m_pTable->setRowCount(SIMUL_ROW_COUNT);
    // Number cells take numbers only; an edit still ends as the table's own.
    auto *pValueDelegate =
        new CSimulCellDelegate([this](int nRow) { return GetSimulCellKind(m_nStrategy, nRow); }, m_pTable);
    connect(pValueDelegate, &CTblItemDelegate::cellEditingFinished, m_pTable, &CKvTableWidget::siCellEdited);
    // The delegate asks for the cell kind through a lambda that reads m_nStrategy at the time of
    // the call, so it need not be replaced when the strategy changes.
    m_pTable->setItemDelegateForColumn(1, pValueDelegate);
    // This also reaches RefreshDemoCurve, which returns at once because the graph is still null;
    // the first curve is drawn at the end of BuildUI.
    ShowSimulPara();
    slTblInfoChanged(0, 1);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(80, 30);
        pButton->setObjectName("greenButton");
        // Keeps Enter from pressing one of these buttons, as QDialog would do with auto-default
        // buttons, while the user is working in the table.
        pButton->setAutoDefault(false);
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(20);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addStretch();
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);
    pButtons->addStretch();
    auto *pLeft = new QVBoxLayout;
    pLeft->setSpacing(10);
    pLeft->setContentsMargins(0, 0, 0, 0);
    pLeft->addWidget(m_pTable);
    pLeft->addLayout(pButtons);

    m_pTabBar = new QTabBar(this);
    m_pTabBar->setFixedSize(200, 30);
    m_pTabBar->addTab(GetMsgText(MSG_ILLUSTRATION));
    m_pTabBar->addTab(GetMsgText(MSG_EXAMPLE));
    m_pTabBar->setExpanding(true);
    connect(m_pTabBar, &QTabBar::currentChanged, this, &CDlgSimulData::slInfoDesChanged);

    m_pPlot = new QCustomPlot(this);
    m_pPlot->setBackground(palette().color(QPalette::Window));
    m_pPlot->legend->setVisible(false);
    m_pPlot->axisRect()->setupFullAxesBox(false);
    m_pPlot->yAxis2->setVisible(true);
    m_pPlot->setInteractions(QCP::Interactions());
    QSharedPointer<QCPAxisTickerDateTime> pTicker(new QCPAxisTickerDateTime);
    pTicker->setDateTimeFormat("hh:mm:ss\nyyyy-MM-dd");
    // The date-time ticker reads its keys as seconds since the epoch, so the
    // example's millisecond times are handed to it divided by 1000.
    pTicker->setDateTimeSpec(Qt::LocalTime);
    m_pPlot->xAxis->setTicker(pTicker);
    m_pPlot->yAxis->setRange(0, 50);
    m_pGraph = m_pPlot->addGraph();
    if (m_pGraph == nullptr) {
        qDebug() << "ERROR:Demo Curve Add Fialed.";
    } else {
        m_pGraph->setName("SimuDataLine");
        m_pGraph->setPen(QPen(QColor(0, 0, 255)));
    }

    auto *pRight = new QVBoxLayout;
    pRight->setSpacing(5);
    pRight->setContentsMargins(0, 0, 0, 0);
    pRight->addWidget(m_pTabBar);
    pRight->addWidget(m_pPlot, 1);
    pRight->addWidget(m_pPicture, 1);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pLeft);
    pLayout->addLayout(pRight, 1);
    // Set by hand to match tab 0: the tab bar made its first tab current before currentChanged was
    // connected, so slInfoDesChanged has not run yet.
    m_pPicture->show();
    m_pPlot->hide();

    RefreshDemoCurve();
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgSimulData::slTblInfoChanged);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgSimulData::slTblInfoDClicked);
}

// Puts new items in both cells of a row. A label id of 0 leaves the label blank, as for the
// coefficients, whose labels depend on the strategy and are set by slStrategyChanged. Without
// bTyped the value cell cannot be edited in place but stays enabled, so a double click on it still
// works.
void CDlgSimulData::SetRow(int nRow, int nLabelMsg, const QString &strValue, bool bTyped)
{
    auto *pLabel = new QTableWidgetItem(nLabelMsg > 0 ? GetMsgText(nLabelMsg) : QString());
    pLabel->setFlags(Qt::ItemIsEnabled);
    pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTable->setItem(nRow, 0, pLabel);
    auto *pValue = new QTableWidgetItem(strValue);
    pValue->setTextAlignment(Qt::AlignCenter);
    pValue->setFlags(bTyped ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
    m_pTable->setItem(nRow, 1, pValue);
}

QString CDlgSimulData::CellText(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, 1);
    return pItem != nullptr ? pItem->text() : QString();
}

void CDlgSimulData::SetCellText(int nRow, const QString &strText)
{
    if (QTableWidgetItem *pItem = m_pTable->item(nRow, 1))
        pItem->setText(strText);
}

// Copies the members first, because the rows and the closing slStrategyChanged call depend on
// them. Rows for all strategies are filled, including those then hidden, so a later switch of
// strategy finds their values in place.
void CDlgSimulData::ShowSimulPara()
{
    const DATA_SIMUL_PARA_S &stSimul = m_pData->VALUE;
    m_nStrategy = stSimul.Stategy;
    m_nBindDeviceID = stSimul.BindDeviceID;
    m_nBindDataID = stSimul.BindDataID;
    SetRow(SIMUL_ROW_STRATEGY, MSG_STRATEGY, GetEnumName(ENUM_STRATEGY, m_nStrategy), false);
    const QString objCoefs[] = {stSimul.Coef_a, stSimul.Coef_b, stSimul.Coef_c, stSimul.Coef_d, stSimul.Coef_e};
    // Relies on the five coefficient rows being consecutive, in the order a to e.
    for (int k = 0; k < 5; ++k)
        SetRow(SIMUL_ROW_COEF_A + k, 0, objCoefs[k], true);
    SetRow(SIMUL_ROW_RESET, 660, NumText(stSimul.ResetStep), true);
    SetRow(SIMUL_ROW_REFRESH, 658, QString::number(stSimul.XInvl), true);
    SetRow(SIMUL_ROW_TIME_AXIS, 659, QString(), false);
    auto *pCombo = new CPubComboBox(m_pTable);
    pCombo->SetEnumItems(ENUM_TIME_AXIS, stSimul.TimeBngrWay);
    // The time axis lives in this combo box, not in the item below it, whose text stays empty.
    // GetSimulPara therefore reads the widget.
    m_pTable->setCellWidget(SIMUL_ROW_TIME_AXIS, 1, pCombo);
    SetRow(SIMUL_ROW_RANDOM_MAX, 662, NumText(stSimul.MaxRadom), true);
    SetRow(SIMUL_ROW_RANDOM_MIN, 661, NumText(stSimul.MinRadom), true);
    SetRow(SIMUL_ROW_MAX, 21, NumText(stSimul.MaxValue), true);
    SetRow(SIMUL_ROW_MIN, 22, NumText(stSimul.MinValue), true);
    const QString strDataSet = FormatSimulDataSet(stSimul.datarry);
    SetRow(SIMUL_ROW_DATA_SET, 663, strDataSet, false);
    m_pTable->item(SIMUL_ROW_DATA_SET, 1)->setToolTip(BoundedShownText(strDataSet));
    // An id of 0 means nothing is bound, and the cell is left blank; the point's label needs both
    // ids.
    SetRow(SIMUL_ROW_BIND_DEVICE, 174, m_nBindDeviceID != 0 ? GetDeviceName(m_nBindDeviceID) : QString(), false);
    SetRow(SIMUL_ROW_BIND_DATA, 173,
           m_nBindDeviceID != 0 && m_nBindDataID != 0 ? GetDataLabel(m_nBindDeviceID, m_nBindDataID) : QString(),
           false);
    connect(pCombo, &CPubComboBox::siUserIndexChanged, this, &CDlgSimulData::slTimeBngrChanged);
    slStrategyChanged(m_nStrategy);
}

void CDlgSimulData::ShowStrategyPicture(int nStrategy)
{
    // The picture messages are consecutive from SIMUL_LINE on, and their text is used as the
    // image's file name: SIMUL_LINE takes message 747, the next strategy 748. Strategies outside
    // the range clear the picture.
    if (nStrategy >= SIMUL_LINE && nStrategy <= SIMUL_SQUARE)
        m_pPicture->setPixmap(QPixmap(GetMsgText(MSG_PICTURE_LINE + nStrategy - SIMUL_LINE)));
    else
        m_pPicture->setPixmap(QPixmap());
}

// Adapts the labels, the visible rows and the picture to the strategy. It does not store
// nStrategy: callers set m_nStrategy first, because slTblInfoChanged and the curve read the
// member.
void CDlgSimulData::slStrategyChanged(int nStrategy)
{
    ShowStrategyPicture(nStrategy);
    // Must hold at least five entries, one per coefficient; an entry of 0 blanks the label.
    const QList<int> objLabels = GetSimulCoefLabels(nStrategy);
    for (int k = 0; k < 5; ++k) {
        if (QTableWidgetItem *pLabel = m_pTable->item(SIMUL_ROW_COEF_A + k, 0))
            pLabel->setText(objLabels.at(k) > 0 ? GetMsgText(objLabels.at(k)) : QString());
    }
    // Starts at 1, so row 0 is never hidden, whatever the strategy.
    for (int nRow = 1; nRow < SIMUL_ROW_COUNT; ++nRow)
        m_pTable->setRowHidden(nRow, !IsSimulRowVisible(nStrategy, nRow));
    slTblInfoChanged(0, 1);
    RefreshDemoCurve();
}

void CDlgSimulData::slTimeBngrChanged(int nIndex)
{
    Q_UNUSED(nIndex);
    RefreshDemoCurve();
}

void CDlgSimulData::slTblInfoChanged(int nRow, int nColumn)
{
    // Putting a text right edits the cell again; that edit has nothing left to put right.
    if (nColumn != 1 || m_bCorrecting)
        return;
    m_bCorrecting = true;
    QStringList objTexts;
    for (int k = 0; k < SIMUL_ROW_COUNT; ++k)
        objTexts.append(CellText(k));
    // The rules work on a copy of all the texts, since an edit in one row may call for a change in
    // another. Only cells whose text really differs are written back.
    if (CorrectSimulRows(m_nStrategy, nRow, objTexts)) {
        for (int k = 0; k < SIMUL_ROW_COUNT; ++k) {
            if (CellText(k) != objTexts.at(k))
                SetCellText(k, objTexts.at(k));
        }
    }
    // A fixed value of an enum point is one of the enum's texts, picked by double click, so typing
    // is locked. Other cases unlock the cell again, which matters when the user leaves the fixed
    // strategy.
    if (m_nStrategy == SIMUL_FIXED) {
        if (QTableWidgetItem *pValue = m_pTable->item(SIMUL_ROW_COEF_A, 1)) {
            pValue->setFlags(m_pData->ShowType == SHOW_TYPE_ENUM
                                 ? Qt::ItemIsEnabled
                                 : Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        }
    } else if (QTableWidgetItem *pValue = m_pTable->item(SIMUL_ROW_COEF_A, 1)) {
        pValue->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    }
    // Released only after the flags are set, because QTableWidget reports a change of flags as a
    // change of the item too.
    m_bCorrecting = false;
    RefreshDemoCurve();
}

void CDlgSimulData::slTblInfoDClicked(int nRow, int nColumn)
{
    if (nColumn != 1)
        return;
    switch (nRow) {
    case SIMUL_ROW_STRATEGY:
        PickStrategy();
        break;
    case SIMUL_ROW_COEF_A:
        // The same condition under which slTblInfoChanged locks the cell; otherwise the double
        // click is left to in-place editing.
        if (m_nStrategy == SIMUL_FIXED && m_pData->ShowType == SHOW_TYPE_ENUM)
            PickEnumValue();
        break;
    case SIMUL_ROW_DATA_SET:
        EditDataSet();
        break;
    case SIMUL_ROW_BIND_DEVICE:
    case SIMUL_ROW_BIND_DATA:
        PickBindPoint();
        break;
    default:
        break;
    }
}

void CDlgSimulData::PickStrategy()
{
    CDlgEnumSelect objDlg(ENUM_STRATEGY, m_nStrategy, GetMsgText(MSG_SELECT_STRATEGY), this);
    for (int nStrategy : GetDisabledStrategies(m_pData->ShowType))
        objDlg.DisableItem(nStrategy);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const qint32 nChosen = objDlg.GetSelValue();
    // The test for a negative value, taken as no choice, has to precede the cast to quint16, which
    // would turn -1 into 65535.
    if (nChosen < 0 || nChosen == m_nStrategy)
        return;
    m_nStrategy = quint16(nChosen);
    slStrategyChanged(m_nStrategy);
    SetCellText(SIMUL_ROW_STRATEGY, GetEnumName(ENUM_STRATEGY, m_nStrategy));
}

void CDlgSimulData::PickEnumValue()
{
    CDlgEnumSelect objDlg(m_pData->ENUMS, CellText(SIMUL_ROW_COEF_A), GetMsgText(MSG_SELECT_ENUM), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted || objDlg.GetSelText().isEmpty())
        return;
    // The cell keeps the enum's text, not its number, and GetSimulPara returns that text as
    // coefficient a.
    SetCellText(SIMUL_ROW_COEF_A, objDlg.GetSelText());
    RefreshDemoCurve();
}

void CDlgSimulData::EditDataSet()
{
    CDlgInputMultiData objDlg(CellText(SIMUL_ROW_DATA_SET), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // The cell text is the only place the data set is kept: it is formatted here and parsed again
    // by GetSimulPara, so the two helpers must stay each other's inverse.
    const QString strText = FormatSimulDataSet(objDlg.GetDataList());
    SetCellText(SIMUL_ROW_DATA_SET, strText);
    m_pTable->item(SIMUL_ROW_DATA_SET, 1)->setToolTip(BoundedShownText(strText));
    RefreshDemoCurve();
}

void CDlgSimulData::PickBindPoint()
{
    QList<SEL_DEV_DATA_S> lstGiven;
    // Offers the present binding as the selection to start from, but only when it is complete.
    if (m_nBindDeviceID != 0 && m_nBindDataID != 0)
        lstGiven.append({m_nBindDeviceID, m_nBindDataID, GetDataLabel(m_nBindDeviceID, m_nBindDataID)});
    CDlgMultiDataSel objDlg(BIND_DEVICE_MASK, 1, lstGiven, false, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    if (lstChosen.isEmpty())
        return;
    // Both ids are replaced together, since a data id has meaning only within its device. An empty
    // choice has returned above and keeps the old binding.
    m_nBindDeviceID = lstChosen.first().nDeviceID;
    m_nBindDataID = lstChosen.first().nDataID;
    SetCellText(SIMUL_ROW_BIND_DEVICE, GetDeviceName(m_nBindDeviceID));
    SetCellText(SIMUL_ROW_BIND_DATA, GetDataLabel(m_nBindDeviceID, m_nBindDataID));
}

void CDlgSimulData::slInfoDesChanged(int nIndex)
{
    m_pPicture->setVisible(nIndex == 0);
    m_pPlot->setVisible(nIndex != 0);
}

// Reads the table as it stands and changes nothing, so the curve can call it on each redraw.
// Hidden rows are read as well.
DATA_SIMUL_PARA_S CDlgSimulData::GetSimulPara() const
{
    DATA_SIMUL_PARA_S stSimul;
    stSimul.Stategy = m_nStrategy;
    stSimul.Coef_a = CellText(SIMUL_ROW_COEF_A);
    stSimul.Coef_b = CellText(SIMUL_ROW_COEF_B);
    stSimul.Coef_c = CellText(SIMUL_ROW_COEF_C);
    stSimul.Coef_d = CellText(SIMUL_ROW_COEF_D);
    stSimul.Coef_e = CellText(SIMUL_ROW_COEF_E);
    bool bOk = false;
    const double dRefresh = CellText(SIMUL_ROW_REFRESH).trimmed().toDouble(&bOk);
    // The fraction is dropped, so 12.7 becomes 12. Text that is no number, values of 0 or less and
    // values from 4294967295 up give 0; the bounds keep the cast to quint32 within its range.
    stSimul.XInvl = bOk && dRefresh > 0 && dRefresh < 4294967295.0 ? quint32(dRefresh) : 0;
    const auto *pCombo = qobject_cast<const CPubComboBox *>(m_pTable->cellWidget(SIMUL_ROW_TIME_AXIS, 1));
    stSimul.TimeBngrWay = pCombo != nullptr ? quint16(pCombo->GetCurrItemID()) : 0;
    stSimul.ResetStep = SimulTextToDouble(CellText(SIMUL_ROW_RESET));
    stSimul.MaxRadom = SimulTextToDouble(CellText(SIMUL_ROW_RANDOM_MAX));
    stSimul.MinRadom = SimulTextToDouble(CellText(SIMUL_ROW_RANDOM_MIN));
    stSimul.MaxValue = SimulTextToDouble(CellText(SIMUL_ROW_MAX));
    stSimul.MinValue = SimulTextToDouble(CellText(SIMUL_ROW_MIN));
    stSimul.datarry = ParseSimulDataSet(CellText(SIMUL_ROW_DATA_SET));
    stSimul.BindDeviceID = m_nBindDeviceID;
    stSimul.BindDataID = m_nBindDataID;
    return stSimul;
}

// Does nothing until the graph exists, or for show types that have no example curve. Otherwise it
// computes the points anew from the current table.
void CDlgSimulData::RefreshDemoCurve()
{
    if (m_pGraph == nullptr || m_pPlot == nullptr || !CanDrawSimulDemo(m_pData->ShowType))
        return;
    m_pGraph->data()->clear();
    // The edited settings go into a copy, because the formulas take a whole record and the
    // caller's own must stay as it was.
    DEVICE_DATA_PARA_S stCopy = *m_pData;
    stCopy.VALUE = GetSimulPara();
    const qint64 nStart = stCopy.VALUE.TimeBngrWay == TIME_AXIS_MIDNIGHT ? GetTodayStartMSecs() : GetAppStartMSecs();
    const qint64 nPeriod = CalcSimulPeriod(stCopy.VALUE);
    const qint64 nStep = GetSimulDemoStep(nPeriod);
    QVector<double> objKeys;
    QVector<double> objValues;
    objKeys.reserve(DEMO_POINTS);
    objValues.reserve(DEMO_POINTS);
    for (int k = 0; k < DEMO_POINTS; ++k) {
        // Time counts from the curve's start: with a step of 200 ms the last point, k = 999, lies
        // at 199800 ms. The key adds the start time and converts to seconds.
        const qint64 nAt = k * nStep;
        objKeys.append(double(nStart + nAt) / 1000.0);
        objValues.append(SimulTextToDouble(CalcSimulValue(0, stCopy, nAt)));
    }
    // The true tells the plot that the keys are already in ascending order, which saves it a sort.
    m_pGraph->setData(objKeys, objValues, true);
    // Shows two periods: for a period of 60000 ms the axis spans 120 seconds.
    m_pPlot->xAxis->setRange(double(nStart) / 1000.0, double(nStart + 2 * nPeriod) / 1000.0);
    // Dereferencing both iterators below needs at least one value, which DEMO_POINTS guarantees.
    const auto objBounds = std::minmax_element(objValues.begin(), objValues.end());
    double dFrom = 0;
    double dTo = 0;
    GetSimulDemoRange(*objBounds.first, *objBounds.second, dFrom, dTo);
    m_pPlot->yAxis->setRange(dFrom, dTo);
    // Queued, so several refreshes caused by one edit are painted once.
    m_pPlot->replot(QCustomPlot::rpQueuedReplot);
}
