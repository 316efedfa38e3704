/*
 * Runs a plot and a legend table side by side and keeps them in step. Each curve has a record in
 * m_lstLegends, a graph in the plot and a table row, and the record's index is the row number, so
 * additions and removals must touch list and table together. RefreshLegendList carries graph state
 * into the table, and ApplyLegendTable carries colours and axis choices back and, with
 * m_bWriteBack set, into the stored configuration. The time editors and the time axis update each
 * other. Code that fills cells blocks the table's signals, because cellChanged is taken as a
 * user's click on a check box.
 */
#include "curves/dlgcurvebase.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/curvetimeticker.h"
#include "curves/dlgcursorinfo.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/showtyperules.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"
#include "widgets/customcolordialog.h"
#include "widgets/kvtablewidget.h"
#include "widgets/vrxcursor.h"
#include "widgets/vrxreferline.h"
#include "widgets/vrxuicurve.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Upper limit in pixels for the minimum width set by FitLegendWidth; the user can still drag the
// splitter wider.
constexpr int LEGEND_MAX_FIT_WIDTH = 420;

// InitColumns gets COL_COUNT as the length of this array, so a new column in the enum needs an
// entry here as well.
const TBL_COLUMN_CFG_S s_arrLegendColumns[] = {
    {CDlgCurveBase::COL_COLOR, 30, false, false, 1},   {CDlgCurveBase::COL_NAME, 400, false, false, 529},
    {CDlgCurveBase::COL_RESET, 80, false, false, 190}, {CDlgCurveBase::COL_Y2, 120, true, false, 192},
    {CDlgCurveBase::COL_MAX, 120, false, false, 21},   {CDlgCurveBase::COL_MIN, 120, false, false, 22},
    {CDlgCurveBase::COL_AVR, 118, false, false, 175},  {CDlgCurveBase::COL_REMOVE, 40, false, false, 171},
};

// Makes a cell that can be selected but not edited. The item has no owner until setItem hands it
// to the table.
QTableWidgetItem *NewPlainItem(const QString &strText, Qt::Alignment enAlign)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pItem->setTextAlignment(int(enAlign | Qt::AlignVCenter));
    return pItem;
}

QDateTimeEdit *NewTimeEdit(QWidget *pParent)
{
    auto *pEdit = new QDateTimeEdit(pParent);
    pEdit->setDisplayFormat("yyyy-MM-dd hh:mm:ss");
    pEdit->setFixedSize(200, 30);
    pEdit->setCalendarPopup(true);
    auto *pCalendar = new QCalendarWidget(pEdit);
    pCalendar->setGridVisible(true);
    pEdit->setCalendarWidget(pCalendar);
    return pEdit;
}

} // namespace

// Panel numbers above 3 fall back to 0: 3 stays 3, while 4 becomes 0. The number later identifies
// the panel in the stored curve configuration.
CDlgCurveBase::CDlgCurveBase(int nPanel, QWidget *pParent) : QWidget(pParent), m_nPanel(nPanel > 3 ? 0 : nPanel)
{
    QPalette objPalette = palette();
    objPalette.setColor(QPalette::All, QPalette::Window, Qt::white);
    setPalette(objPalette);
    // A child widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    // InitPlot is not called here: it ends in the pure virtual ApplyAxisPara, which cannot be
    // dispatched to a subclass while the base is still being constructed. It has to be called on
    // the finished object.
    BuildUI();
}

CDlgCurveBase::~CDlgCurveBase()
{
    // Frees the records alone; the graphs they point to belong to the plot.
    qDeleteAll(m_lstLegends);
    m_lstLegends.clear();
}

void CDlgCurveBase::BuildUI()
{
    m_pCursorInfo = new CDlgCursorInfo;
    m_pCursorInfo->setMaximumHeight(65);
    m_pCursorInfo->setAutoFillBackground(true);
    QPalette objInfo = m_pCursorInfo->palette();
    objInfo.setColor(QPalette::Window, QColor(0, 191, 255, 200));
    m_pCursorInfo->setPalette(objInfo);
    m_pCursorInfo->hide();

    // Created without a parent; the splitter adopts this box and the legend table below. The
    // splitter itself gets neither parent nor layout here, so a subclass has to place it.
    m_pPlotBox = new QWidget;
    m_pPlot = new CVrxUICurve(m_pPlotBox);
    m_pBegin = NewTimeEdit(m_pPlotBox);
    m_pStop = NewTimeEdit(m_pPlotBox);
    auto *pTimeRow = new QHBoxLayout;
    pTimeRow->addWidget(m_pBegin);
    pTimeRow->addStretch();
    pTimeRow->addWidget(m_pStop);
    auto *pBoxLayout = new QVBoxLayout(m_pPlotBox);
    pBoxLayout->setContentsMargins(0, 0, 0, 0);
    pBoxLayout->addWidget(m_pCursorInfo, 0);
    // The large stretch gives spare height to the plot, while the cursor readout keeps its own
    // height.
    pBoxLayout->addWidget(m_pPlot, 20);
    pBoxLayout->addLayout(pTimeRow);

    m_pLegendTable = new CKvTableWidget;
    m_pLegendTable->InitColumns(s_arrLegendColumns, COL_COUNT);
    m_pLegendTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pLegendTable->horizontalHeader()->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
    m_pLegendTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pLegendTable->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_pSplitter = new QSplitter(Qt::Horizontal);
    m_pSplitter->setHandleWidth(5);
    m_pSplitter->addWidget(m_pPlotBox);
    m_pSplitter->addWidget(m_pLegendTable);
    // With factors 10 and 0, extra width goes to the plot and the legend keeps its size when the
    // window grows.
    m_pSplitter->setStretchFactor(0, 10);
    m_pSplitter->setStretchFactor(1, 0);

    connect(m_pLegendTable, &QTableWidget::cellPressed, this, &CDlgCurveBase::slTblCurveSel);
    connect(m_pLegendTable, &QTableWidget::cellDoubleClicked, this, &CDlgCurveBase::slTblCurveDCicked);
    connect(m_pLegendTable, &QTableWidget::cellChanged, this, &CDlgCurveBase::slTblCurveChanged);
    connect(m_pBegin, &QDateTimeEdit::dateTimeChanged, this, &CDlgCurveBase::slBngrDateTimeChanged);
    connect(m_pStop, &QDateTimeEdit::dateTimeChanged, this, &CDlgCurveBase::slStopDateTimeChanged);
    // Gives the editors their first times, since the axis is not yet connected to them; InitPlot
    // does that.
    SetEditorsFromAxis();
}

void CDlgCurveBase::InitPlot()
{
    m_pPlot->setBackground(palette().brush(QPalette::Window));
    m_pPlot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes | QCP::iSelectLegend);
    // The argument false leaves opposite axes unlinked, so the right value axis can have its own
    // scale. The call also turns off the tick labels of the top and right axes, so the label
    // settings further down must come after it.
    m_pPlot->axisRect()->setupFullAxesBox(false);
    m_pPlot->axisRect()->setMargins(QMargins(0, 0, 0, 0));
    m_pPlot->legend->setVisible(false);
    // Dragging or zooming the time axis updates the two editors. The signal has two overloads,
    // hence the explicit choice.
    connect(m_pPlot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &CDlgCurveBase::slTimeAxisChanged);
    // One list serves both directions: the library sorts the axes by orientation, so a drag in the
    // plot moves the time axis and both value axes.
    const QList<QCPAxis *> lstAxes{m_pPlot->xAxis, m_pPlot->yAxis, m_pPlot->yAxis2};
    m_pPlot->axisRect()->setRangeDragAxes(lstAxes);
    m_pPlot->axisRect()->setRangeZoomAxes(lstAxes);
    m_pPlot->yAxis2->setVisible(true);
    m_pPlot->yAxis2->setTickLabels(true);
    m_pPlot->xAxis2->setTickLabels(false);
    QSharedPointer<CCurveTimeTicker> pTicker(new CCurveTimeTicker);
    pTicker->setTickCount(4);
    pTicker->setDateTimeFormat("hh:mm:ss(zzz)\nyyyy-MM-dd");
    m_pPlot->xAxis->setTicker(pTicker);
    // Comes last, so that the subclass's settings are applied to axes that are already set up and
    // are not overwritten by the defaults above.
    ApplyAxisPara();
}

// Picks one of three forms. Device 0 gives the bare name. A named record of device "Pump" with
// data 12 and name "Flow" gives "Pump_12:Flow". Without a name the data label is used, as in
// "Pump:Level".
QString CDlgCurveBase::LegendDisplayText(quint32 nDeviceID, quint32 nDataID, const QString &strName)
{
    if (nDeviceID == 0)
        return QString("%1").arg(strName);
    if (!strName.isEmpty())
        return QString("%1_%3:%2").arg(GetDeviceName(nDeviceID), strName).arg(nDataID);
    return QString("%1:%2").arg(GetDeviceName(nDeviceID), GetDataLabel(nDeviceID, nDataID));
}

// Returns the existing graph if the key is already plotted, in which case colour and axis
// arguments are ignored. Otherwise it creates graph, record and table row in that order. An empty
// colour string takes the next automatic colour. Nothing is redrawn here.
CCurveGraph *CDlgCurveBase::AddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName,
                                      const QString &strColor, bool bRightAxis)
{
    const QString strKey = CurveLegendKey(nDeviceID, nDataID, strName);
    for (int i = 0; i < m_pPlot->graphCount(); ++i) {
        if (m_pPlot->graph(i)->name() == strKey)
            return qobject_cast<CCurveGraph *>(m_pPlot->graph(i));
    }
    // The graph registers itself with the plot that owns the axes, and that plot then owns it.
    auto *pGraph = new CCurveGraph(m_pPlot->xAxis, bRightAxis ? m_pPlot->yAxis2 : m_pPlot->yAxis);
    // The graph's name holds the lookup key and the shown text is kept apart, so a renamed device
    // changes the legend without breaking the duplicate check above.
    pGraph->setName(strKey);
    pGraph->SetDisplayText(LegendDisplayText(nDeviceID, nDataID, strName));
    const QColor objColor(strColor.isEmpty() ? NextCurveColor() : strColor);
    pGraph->setPen(QPen(objColor, 1));

    auto *pLegend = new CURVE_LEGEND_S{nDeviceID, nDataID, strName, pGraph};
    // Record and row are both added before the refresh, which gives up when their counts differ.
    m_lstLegends.append(pLegend);
    AppendLegendRow();
    RefreshLegendList();
    return pGraph;
}

// Adds a row with placeholder cells at the end, matching the record just appended.
// RefreshLegendList then fills in text, colour, axis and statistics and relies on these items
// being present.
void CDlgCurveBase::AppendLegendRow()
{
    // Without the block, filling the name cell would reach slTblCurveChanged and redraw the plot.
    const QSignalBlocker objBlock(m_pLegendTable);
    const int nRow = m_pLegendTable->rowCount();
    m_pLegendTable->insertRow(nRow);
    m_pLegendTable->setItem(nRow, COL_COLOR, NewPlainItem(QString(), Qt::AlignCenter));
    QTableWidgetItem *pName = NewPlainItem(QString(), Qt::AlignLeft);
    pName->setFlags(pName->flags() | Qt::ItemIsUserCheckable);
    pName->setCheckState(Qt::Checked);
    m_pLegendTable->setItem(nRow, COL_NAME, pName);
    QTableWidgetItem *pReset = NewPlainItem(GetMsgText(530), Qt::AlignCenter);
    pReset->setBackground(QColor(224, 255, 255));
    m_pLegendTable->setItem(nRow, COL_RESET, pReset);
    m_pLegendTable->setItem(nRow, COL_Y2, CKvTableWidget::NewCheckItem(true, false));
    for (int nColumn : {COL_MAX, COL_MIN, COL_AVR})
        m_pLegendTable->setItem(nRow, nColumn, NewPlainItem(QString(), Qt::AlignCenter));
    QTableWidgetItem *pRemove = NewPlainItem(GetMsgText(351), Qt::AlignCenter);
    pRemove->setBackground(QColor(236, 0, 19));
    pRemove->setForeground(Qt::white);
    m_pLegendTable->setItem(nRow, COL_REMOVE, pRemove);
}

// Removes the first record that matches in device, data and name, along with its row and graph.
// Returns false if there is none. It does not replot, so a caller can remove several curves and
// redraw once.
bool CDlgCurveBase::DelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName)
{
    for (int i = 0; i < m_lstLegends.size(); ++i) {
        CURVE_LEGEND_S *pLegend = m_lstLegends.at(i);
        if (pLegend->nDeviceID != nDeviceID || pLegend->nDataID != nDataID || pLegend->strName != strName)
            continue;
        // List and table drop the same index, which keeps the later rows aligned with their
        // records.
        m_lstLegends.removeAt(i);
        if (i < m_pLegendTable->rowCount()) {
            const QSignalBlocker objBlock(m_pLegendTable);
            m_pLegendTable->removeRow(i);
        } else {
            qDebug() << "ERROR: Del Table Item failed:" << i;
        }
        // removeGraph also deletes the graph, so the pointer is dead from here on and the record
        // goes next.
        if (pLegend->pGraph != nullptr)
            m_pPlot->removeGraph(pLegend->pGraph);
        delete pLegend;
        return true;
    }
    qDebug() << "ERROR:Del legend failed:" << nDeviceID << nDataID << strName;
    return false;
}

void CDlgCurveBase::DelDeviceLegends(quint32 nDeviceID)
{
    // Device 0 marks curves that belong to no device; they stay.
    if (nDeviceID == 0)
        return;
    // The matches are copied first, because DelLegend shortens the list and frees the records this
    // loop would still be walking over.
    QList<CURVE_LEGEND_S> lstGone;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        if (pLegend->nDeviceID == nDeviceID)
            lstGone << *pLegend;
    }
    for (const CURVE_LEGEND_S &stLegend : qAsConst(lstGone))
        DelLegend(stLegend.nDeviceID, stLegend.nDataID, stLegend.strName);
    RefreshLegendList();
}

void CDlgCurveBase::ClearLegends()
{
    if (m_pPlot == nullptr)
        return;
    // This deletes the graphs, so the records hold dangling pointers until they are freed below.
    // Nothing in between may read pGraph.
    m_pPlot->clearGraphs();
    const QSignalBlocker objBlock(m_pLegendTable);
    m_pLegendTable->setRowCount(0);
    qDeleteAll(m_lstLegends);
    m_lstLegends.clear();
}

// Copies names, visibility, colour, axis and statistics from the graphs into the table. Names are
// looked up again on each call, so this is also how a changed device or data name reaches the
// legend.
void CDlgCurveBase::RefreshLegendList()
{
    // Rows are matched to records by index alone; with unequal counts, values would land beside
    // the wrong curve, so nothing is updated.
    if (m_pLegendTable->rowCount() != m_lstLegends.size()) {
        qDebug() << "Refresh Legend List Err:" << m_lstLegends.size() << m_pLegendTable->rowCount();
        return;
    }
    const QSignalBlocker objBlock(m_pLegendTable);
    for (int nRow = 0; nRow < m_lstLegends.size(); ++nRow) {
        const CURVE_LEGEND_S *pLegend = m_lstLegends.at(nRow);
        CCurveGraph *pGraph = pLegend->pGraph;
        if (pGraph == nullptr)
            continue;
        const QString strText = LegendDisplayText(pLegend->nDeviceID, pLegend->nDataID, pLegend->strName);
        pGraph->SetDisplayText(strText);
        QTableWidgetItem *pName = m_pLegendTable->item(nRow, COL_NAME);
        pName->setText(strText);
        pName->setToolTip(BoundedShownText(strText));
        pName->setCheckState(pGraph->visible() ? Qt::Checked : Qt::Unchecked);
        m_pLegendTable->item(nRow, COL_COLOR)->setBackground(pGraph->pen().color());
        // Any value axis other than the left one counts as the right axis.
        m_pLegendTable->SetCellChecked(nRow, COL_Y2, pGraph->valueAxis() != m_pPlot->yAxis);
        const CURVE_STAT_S &stStat = pGraph->Stat();
        m_pLegendTable->item(nRow, COL_MAX)->setText(CurveStatText(stStat.fMax));
        m_pLegendTable->item(nRow, COL_MIN)->setText(CurveStatText(stStat.fMin));
        m_pLegendTable->item(nRow, COL_AVR)->setText(CurveStatText(stStat.Average()));
    }
    FitLegendWidth();
}

void CDlgCurveBase::FitLegendWidth()
{
    // The widest name with its check box and margins, as the view itself
    // measures it (QTableView hides the public measure of its base).
    const QAbstractItemView *pView = m_pLegendTable;
    // The header's own hint is the lower bound, so the title fits even with short names or an
    // empty table.
    int nWidth = qMax(pView->sizeHintForColumn(COL_NAME), m_pLegendTable->horizontalHeader()->sectionSizeHint(COL_NAME));
    nWidth += 2 * m_pLegendTable->frameWidth() + m_pLegendTable->verticalScrollBar()->sizeHint().width();
    // Hidden columns take no room. With a name width of 150, a frame of 1, a scroll bar of 17 and
    // a visible colour column of 30, the result is 150 + 2 + 17 + 30 = 199; a sum of 600 would be
    // cut to 420.
    for (int nColumn = 0; nColumn < m_pLegendTable->columnCount(); ++nColumn) {
        if (nColumn != COL_NAME && !m_pLegendTable->isColumnHidden(nColumn))
            nWidth += m_pLegendTable->columnWidth(nColumn);
    }
    // Very long names keep most of the panel for the plot; their tool tips show them whole.
    m_pLegendTable->setMinimumWidth(qMin(nWidth, LEGEND_MAX_FIT_WIDTH));
}

// Carries colour and axis choice from the table to the graphs, the reverse of RefreshLegendList,
// then redraws. With m_bWriteBack set it also stores them for the panel.
void CDlgCurveBase::ApplyLegendTable()
{
    for (int nRow = 0; nRow < m_lstLegends.size() && nRow < m_pLegendTable->rowCount(); ++nRow) {
        CCurveGraph *pGraph = m_lstLegends.at(nRow)->pGraph;
        if (pGraph == nullptr)
            continue;
        const QColor objColor = m_pLegendTable->item(nRow, COL_COLOR)->background().color();
        // A row without a valid colour is skipped whole, so its axis choice is not applied either.
        if (!objColor.isValid())
            continue;
        pGraph->setPen(QPen(objColor, 1));
        pGraph->setValueAxis(m_pLegendTable->IsCellChecked(nRow, COL_Y2) ? m_pPlot->yAxis2 : m_pPlot->yAxis);
    }
    m_pPlot->replot();
    if (!m_bWriteBack)
        return;
    for (int i = 0; i < m_pPlot->graphCount(); ++i) {
        QCPGraph *pGraph = m_pPlot->graph(i);
        for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
            if (pLegend->pGraph != pGraph)
                continue;
            // The stored configuration identifies a curve by device and data, so named curves and
            // those without a device or data number are left out.
            if (pLegend->nDeviceID != 0 && pLegend->nDataID != 0 && pLegend->strName.isEmpty()) {
                CURVE_DATA_PARA_S stCfg;
                stCfg.spsn = quint32(m_nPanel);
                stCfg.DeviceID = pLegend->nDeviceID;
                stCfg.DataID = pLegend->nDataID;
                stCfg.IsRightY = pGraph->valueAxis() != m_pPlot->yAxis ? 1 : 0;
                // The name has the form #rrggbb; transparency is not stored.
                stCfg.Color = pGraph->pen().color().name();
                UpdateCurveDataCfg(stCfg);
            }
            break;
        }
    }
}

// Shows the axis range in the editors. Signals are blocked because the new begin would otherwise
// be checked against the old stop time, and the editors would write back to the axis while it is
// being dragged.
void CDlgCurveBase::SetEditorsFromAxis()
{
    const QCPRange objRange = m_pPlot->xAxis->range();
    const QSignalBlocker objBegin(m_pBegin);
    const QSignalBlocker objStop(m_pStop);
    m_pBegin->setDateTime(QDateTime::fromMSecsSinceEpoch(qint64(objRange.lower)));
    m_pStop->setDateTime(QDateTime::fromMSecsSinceEpoch(qint64(objRange.upper)));
}

void CDlgCurveBase::slTimeAxisChanged()
{
    SetEditorsFromAxis();
}

void CDlgCurveBase::slBngrDateTimeChanged(const QDateTime &datetime)
{
    QDateTime objBegin = datetime;
    // Begin has to stay before stop: with stop at 12:00:00, an entry of 12:05:00 becomes 11:59:59.
    // The block keeps the corrected value from calling this slot again.
    if (objBegin >= m_pStop->dateTime()) {
        objBegin = m_pStop->dateTime().addSecs(-1);
        const QSignalBlocker objBlock(m_pBegin);
        m_pBegin->setDateTime(objBegin);
    }
    // The axis answers with rangeChanged, which sets both editors again with their signals
    // blocked, so the exchange ends there.
    m_pPlot->xAxis->setRangeLower(double(objBegin.toMSecsSinceEpoch()));
    m_pPlot->replot();
}

void CDlgCurveBase::slStopDateTimeChanged(const QDateTime &datetime)
{
    QDateTime objStop = datetime;
    // A stop before begin is moved to one second after it: with begin at 12:00:00, an entry of
    // 11:00:00 becomes 12:00:01.
    if (objStop < m_pBegin->dateTime()) {
        objStop = m_pBegin->dateTime().addSecs(1);
        const QSignalBlocker objBlock(m_pStop);
        m_pStop->setDateTime(objStop);
    }
    m_pPlot->xAxis->setRangeUpper(double(objStop.toMSecsSinceEpoch()));
    m_pPlot->replot();
}

void CDlgCurveBase::slEditAxisTime()
{
    // A missing action counts as unchecked, which hides the editors.
    const bool bShow = m_pActTimeAxis != nullptr && m_pActTimeAxis->isChecked();
    m_pBegin->setVisible(bShow);
    m_pStop->setVisible(bShow);
}

// Switches between the normal view and legend editing. Editing hides the plot box and opens the
// extra columns; leaving it brings the plot back and applies the table, which may also store it.
void CDlgCurveBase::slEditLegend()
{
    const bool bEdit = m_pActLegend != nullptr && m_pActLegend->isChecked();
    // Relies on the enum order: the columns from COL_RESET to COL_REMOVE are the ones reserved for
    // editing.
    for (int nColumn = COL_RESET; nColumn <= COL_REMOVE; ++nColumn)
        m_pLegendTable->setColumnHidden(nColumn, !bEdit);
    if (bEdit) {
        m_pPlotBox->hide();
        // Brings the statistics up to date, since the points may have changed after the last
        // refresh.
        RefreshLegendList();
    } else {
        m_pPlotBox->show();
        ApplyLegendTable();
    }
}

void CDlgCurveBase::slTblCurveChanged(int row, int column)
{
    // Only the name column carries the visibility check box. The axis check box is not handled
    // here; it takes effect through ApplyLegendTable.
    if (column != COL_NAME || row < 0 || row >= m_lstLegends.size() || m_lstLegends.at(row)->pGraph == nullptr)
        return;
    QTableWidgetItem *pItem = m_pLegendTable->item(row, column);
    if (pItem == nullptr)
        return;
    m_lstLegends.at(row)->pGraph->setVisible(pItem->checkState() == Qt::Checked);
    m_pPlot->replot();
}

// Pressing a name outside legend editing toggles its highlight: a bold name with triangle markers
// on the curve. Highlighting one curve clears the others; pressing a highlighted name clears it.
void CDlgCurveBase::slTblCurveSel(int row, int column)
{
    if (column != COL_NAME || (m_pActLegend != nullptr && m_pActLegend->isChecked()))
        return;
    if (row < 0 || row >= m_lstLegends.size()) {
        qDebug() << "Invalid Rows:" << row << m_lstLegends.size();
        return;
    }
    if (m_pLegendTable->rowCount() != m_lstLegends.size()) {
        qDebug() << "Err Curv Cfg:" << m_pLegendTable->rowCount() << m_lstLegends.size();
        return;
    }
    // Font changes also raise cellChanged, which would redraw the plot for every row.
    const QSignalBlocker objBlock(m_pLegendTable);
    QTableWidgetItem *pName = m_pLegendTable->item(row, COL_NAME);
    QFont objFont = pName->font();
    // The font weight itself holds the highlight state. The weights set here are 50 and 75, and 57
    // lies between them: a name at 50 gets highlighted, one at 75 goes to the other branch.
    if (objFont.weight() <= 57) {
        for (int i = 0; i < m_lstLegends.size(); ++i) {
            QTableWidgetItem *pItem = m_pLegendTable->item(i, COL_NAME);
            QFont objOther = pItem->font();
            objOther.setWeight(i == row ? 75 : 50);
            pItem->setFont(objOther);
            if (CCurveGraph *pGraph = m_lstLegends.at(i)->pGraph)
                pGraph->setScatterStyle(i == row ? QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, 8)
                                                 : QCPScatterStyle(QCPScatterStyle::ssNone));
        }
    } else {
        objFont.setWeight(50);
        pName->setFont(objFont);
        if (CCurveGraph *pGraph = m_lstLegends.at(row)->pGraph) {
            pGraph->setLineStyle(QCPGraph::lsLine);
            pGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        }
    }
    m_pPlot->replot();
}

void CDlgCurveBase::slTblCurveDCicked(int row, int column)
{
    if (row < 0 || row >= m_pLegendTable->rowCount())
        return;
    if (column == COL_COLOR) {
        QTableWidgetItem *pItem = m_pLegendTable->item(row, column);
        const QColor objColor = CustomColorDialog::getColor(pItem->background().color(), this);
        // An invalid colour means the choice was cancelled, and the old one stays.
        if (objColor.isValid()) {
            pItem->setBackground(objColor);
            ApplyLegendTable();
        }
    } else if (column == COL_RESET) {
        // The row is compared with the list after the question is answered, so a list that became
        // shorter in the meantime is caught.
        if (!AskYesNo(GetMsgText(532)) || row >= m_lstLegends.size())
            return;
        // Drops the points but keeps the curve, its record and its row. The statistics cells are
        // emptied by hand because no refresh follows.
        if (CCurveGraph *pGraph = m_lstLegends.at(row)->pGraph)
            pGraph->ClearPoints();
        const QSignalBlocker objBlock(m_pLegendTable);
        for (int nColumn : {COL_MAX, COL_MIN, COL_AVR})
            m_pLegendTable->item(row, nColumn)->setText(QString());
        m_pPlot->replot();
    } else if (column == COL_REMOVE) {
        if (!AskYesNo(GetMsgText(1000)) || row >= m_lstLegends.size())
            return;
        // A copy, since DelLegend frees the record.
        const CURVE_LEGEND_S stLegend = *m_lstLegends.at(row);
        if (m_bWriteBack)
            DeleteCurveDataCfg(quint32(m_nPanel), stLegend.nDeviceID, stLegend.nDataID);
        DelLegend(stLegend.nDeviceID, stLegend.nDataID, stLegend.strName);
        m_pPlot->replot();
    }
}

// Lets the user choose the full set of device curves and then applies the difference: new choices
// are added, and existing ones no longer chosen are removed. Cancelling changes nothing. Named
// curves and those without device or data number are neither offered as current nor removed.
void CDlgCurveBase::slAddLegend()
{
    QList<KV_DEV_DATA_S> lstCurrent;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        if (pLegend->nDeviceID != 0 && pLegend->nDataID != 0 && pLegend->strName.isEmpty()) {
            KV_DEV_DATA_S stData;
            stData.nDeviceID = pLegend->nDeviceID;
            stData.nDataID = pLegend->nDataID;
            lstCurrent << stData;
        }
    }
    CDlgMultiDataSel objDlg(7, 100, lstCurrent, m_bHisData, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);

    QSet<QPair<quint32, quint32>> setChosen;
    for (const KV_DEV_DATA_S &stData : qAsConst(lstChosen)) {
        setChosen.insert(qMakePair(stData.nDeviceID, stData.nDataID));
        bool bExists = false;
        // A named curve of the same device and data is a different curve and does not count as
        // present.
        for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends))
            bExists = bExists
                      || (pLegend->nDeviceID == stData.nDeviceID && pLegend->nDataID == stData.nDataID
                          && pLegend->strName.isEmpty());
        // Curves already shown keep their colour and axis.
        if (bExists)
            continue;
        DEVICE_DATA_PARA_S stDataCfg;
        if (!GetDeviceDataCfg(stData.nDeviceID, stData.nDataID, stDataCfg))
            continue;
        if (!IsCurveSupported(stDataCfg.ShowType)) {
            ShowToast(GetMsgText(1009) + stDataCfg.Name);
            continue;
        }
        // Taken once, so that the stored colour and the drawn one are the same.
        const QColor objColor(NextCurveColor());
        if (m_bWriteBack) {
            CURVE_DATA_PARA_S stCfg;
            stCfg.spsn = quint32(m_nPanel);
            stCfg.DeviceID = stData.nDeviceID;
            stCfg.DataID = stData.nDataID;
            stCfg.IsRightY = 0;
            stCfg.Color = objColor.name();
            AddCurveDataCfg(stCfg);
        }
        AddLegend(stData.nDeviceID, stData.nDataID, QString(), objColor.name(), false);
    }

    // Collected first and removed afterwards, because DelLegend changes the list.
    QList<CURVE_LEGEND_S> lstGone;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        if (pLegend->nDeviceID != 0 && pLegend->nDataID != 0 && pLegend->strName.isEmpty()
            && !setChosen.contains(qMakePair(pLegend->nDeviceID, pLegend->nDataID)))
            lstGone << *pLegend;
    }
    for (const CURVE_LEGEND_S &stLegend : qAsConst(lstGone)) {
        if (m_bWriteBack)
            DeleteCurveDataCfg(quint32(m_nPanel), stLegend.nDeviceID, stLegend.nDataID);
        DelLegend(stLegend.nDeviceID, stLegend.nDataID, QString());
    }
    m_pPlot->replot();
}

void CDlgCurveBase::slEnableCursor()
{
    if (m_pActCursor != nullptr && m_pActCursor->isChecked()) {
        if (m_pCursor.isNull()) {
            m_pCursor = new CVrxCursor(m_pPlot);
            // Connected before ResetPoints, so that positions reported during that call reach the
            // readout.
            connect(m_pCursor, &CVrxCursor::siUpdatePointA, m_pCursorInfo, &CDlgCursorInfo::slUpdatePointA);
            connect(m_pCursor, &CVrxCursor::siUpdatePointB, m_pCursorInfo, &CDlgCursorInfo::slUpdatePointB);
            connect(m_pCursorInfo, &CDlgCursorInfo::siSetYMode, m_pCursor, &CVrxCursor::slSetYMode);
            m_pCursor->ResetPoints();
        }
        m_pCursorInfo->show();
    } else {
        m_pCursorInfo->hide();
        if (!m_pCursor.isNull())
            m_pCursor->deleteLater();
        // Cleared at once, because deleteLater leaves the old cursor alive until the event loop
        // runs. Switching on again before then must create a new one.
        m_pCursor = nullptr;
    }
}

void CDlgCurveBase::slEnableReferLine()
{
    // Follows the same scheme as the cursor: created on first use, deleted later and cleared at
    // once.
    if (m_pActReferLine != nullptr && m_pActReferLine->isChecked()) {
        if (m_pReferLine.isNull())
            m_pReferLine = new CVrxReferLine(m_pPlot);
    } else {
        if (!m_pReferLine.isNull())
            m_pReferLine->deleteLater();
        m_pReferLine = nullptr;
    }
}

void CDlgCurveBase::slScreenshot()
{
    // Grabbed before the file prompt, so the image shows the moment of the command and not what
    // the plot has become by the time a name is chosen.
    const QPixmap objImage = m_pSplitter->grab();
    const QString strProposed = QString("%1/Korvant_%2.png")
                                    .arg(GetDesktopPath(), QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss"));
    const QString strFile = PromptSaveFile(this, GetMsgText(755), FILE_KIND_EXPORT, strProposed, GetMsgText(1273));
    // An empty path means the prompt was cancelled.
    if (!strFile.isEmpty())
        objImage.save(strFile, "PNG");
}

void CDlgCurveBase::slCopyPixmap()
{
    QApplication::clipboard()->setPixmap(m_pSplitter->grab());
    ShowToast(GetMsgText(1041));
}

// The result is also the table row, since list and table share their order. Returns -1 for a graph
// without a record.
int CDlgCurveBase::RowOfGraph(const CCurveGraph *pGraph) const
{
    for (int i = 0; i < m_lstLegends.size(); ++i) {
        if (m_lstLegends.at(i)->pGraph == pGraph)
            return i;
    }
    return -1;
}
