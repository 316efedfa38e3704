/*
 * Lets the user edit points in a table beside a plot that follows them. The table holds the
 * dialog's only copy of the points. GetPoints reads it back as a sorted list, which serves both
 * the preview and the caller, so both see the same polyline. Adding, deleting or editing a row
 * leads to slUpdateCurv, which rebuilds the curve and its labels from nothing. EditPoints fills
 * the dialog, runs it and writes to the caller's vector only after OK.
 */
#include "flow/dlgpolydatacfg.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "widgets/customplot.h"
#include "widgets/kvtablewidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum { COL_ID, COL_X, COL_Y };

const TBL_COLUMN_CFG_S g_astColumns[] = {
    {COL_ID, 60, false, false, 115},
    {COL_X, 100, false, false, 965},
    {COL_Y, 100, false, false, 966},
};

QTableWidgetItem *NumberCell(double fValue)
{
    // Seventeen significant digits bring a double back unchanged from its text, at the price of
    // cells such as 0.10000000000000001 for 0.1.
    auto *pItem = new QTableWidgetItem(QString::number(fValue, 'g', 17));
    pItem->setTextAlignment(Qt::AlignCenter);
    // Without the selectable flag a cell can be edited but not selected.
    pItem->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return pItem;
}

// A missing cell counts as 0, like a text that does not parse. Parsing ignores the user's locale,
// so "1,5" gives 0 and "1.5" gives 1.5.
double CellNumber(const QTableWidgetItem *pItem)
{
    return pItem ? pItem->text().toDouble() : 0.0;
}

} // namespace

CDlgPolyDataCfg::CDlgPolyDataCfg(QWidget *pParent)
    : QDialog(pParent)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    BuildUI();
    // Must follow BuildUI, which creates the table and the curve used here.
    slUpdateCurv();
}

void CDlgPolyDataCfg::BuildUI()
{
    setWindowTitle(GetMsgText(964));
    setMinimumSize(800, 400);

    auto *pAddButton = new QPushButton(GetMsgText(350));
    pAddButton->setObjectName("greenButton");
    pAddButton->setFixedSize(100, 30);
    connect(pAddButton, &QPushButton::clicked, this, &CDlgPolyDataCfg::slNewPoint);
    auto *pRemoveButton = new QPushButton(GetMsgText(351));
    pRemoveButton->setObjectName("greenButton");
    pRemoveButton->setFixedSize(100, 30);
    connect(pRemoveButton, &QPushButton::clicked, this, &CDlgPolyDataCfg::slDelPoint);

    m_pTable = new CKvTableWidget;
    m_pTable->InitColumns(g_astColumns, int(std::size(g_astColumns)));
    // The slot only reads the table, so a redraw cannot set off another edit.
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgPolyDataCfg::slUpdateCurv);

    m_pOkButton = new QPushButton(GetMsgText(3));
    m_pOkButton->setObjectName("greenButton");
    m_pOkButton->setFixedSize(100, 30);
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    m_pCancelButton = new QPushButton(GetMsgText(4));
    m_pCancelButton->setObjectName("greenButton");
    m_pCancelButton->setFixedSize(100, 30);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_pPlot = new QCustomPlot;
    m_pPlot->setMinimumWidth(500);
    m_pPlot->setBackground(palette().color(QPalette::Window));
    m_pPlot->legend->setVisible(false);
    m_pPlot->axisRect()->setupFullAxesBox();
    // The full axes box turns the right axis on, so hiding it has to come after that call.
    m_pPlot->yAxis2->setVisible(false);
    // No dragging or zooming by mouse: the visible range is set by slUpdateCurv alone.
    m_pPlot->setInteractions(QCP::Interactions());
    m_pCurve = m_pPlot->addGraph(m_pPlot->xAxis, m_pPlot->yAxis);
    if (m_pCurve) {
        m_pCurve->setName("X-Y");
        m_pCurve->setPen(QPen(QColor(0, 0, 255)));
        m_pCurve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, 10));
    } else {
        qDebug() << "ERROR:Demo Curve Add Fialed.";
    }

    auto *pEditRow = new QHBoxLayout;
    pEditRow->setSpacing(5);
    pEditRow->setContentsMargins(0, 0, 0, 0);
    pEditRow->addWidget(pAddButton);
    pEditRow->addWidget(pRemoveButton);
    auto *pOkRow = new QHBoxLayout;
    pOkRow->setSpacing(5);
    pOkRow->setContentsMargins(0, 0, 0, 0);
    pOkRow->addWidget(m_pOkButton);
    pOkRow->addWidget(m_pCancelButton);
    auto *pColumn = new QVBoxLayout;
    pColumn->setSpacing(5);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->addLayout(pEditRow);
    pColumn->addWidget(m_pTable);
    pColumn->addLayout(pOkRow);
    // Being set on the dialog, this layout makes the dialog the parent of the table, buttons and
    // plot, which were created without one; the dialog then deletes them.
    auto *pMain = new QHBoxLayout(this);
    pMain->setSpacing(5);
    pMain->setContentsMargins(5, 5, 5, 5);
    pMain->addLayout(pColumn);
    pMain->addWidget(m_pPlot);
}

bool CDlgPolyDataCfg::EditPoints(QVector<QPointF> &vecPoints)
{
    CDlgPolyDataCfg objDlg;
    objDlg.SetPoints(vecPoints.toList());
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    // Reached only on OK, so a cancelled dialog leaves the caller's points as they were. The order
    // may change even without an edit: (2, 1), (0, 5) comes back as (0, 5), (2, 1).
    vecPoints = objDlg.GetPoints().toVector();
    return true;
}

// Does not redraw the plot; the callers do that once after their last row.
void CDlgPolyDataCfg::AppendRow(const QPointF &objPoint)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    auto *pIdItem = new QTableWidgetItem;
    pIdItem->setTextAlignment(Qt::AlignCenter);
    // The number cell can be ticked but not edited; the tick marks the row for slDelPoint.
    pIdItem->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    pIdItem->setCheckState(Qt::Unchecked);
    m_pTable->setItem(nRow, COL_ID, pIdItem);
    m_pTable->setItem(nRow, COL_X, NumberCell(objPoint.x()));
    m_pTable->setItem(nRow, COL_Y, NumberCell(objPoint.y()));
    Renumber();
}

// The number is just the row's position plus one, so after the second of three rows is deleted the
// old third row shows 2.
void CDlgPolyDataCfg::Renumber()
{
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (QTableWidgetItem *pItem = m_pTable->item(nRow, COL_ID))
            pItem->setText(QString::number(nRow + 1));
    }
}

void CDlgPolyDataCfg::SetPoints(const QList<QPointF> &lstPoints)
{
    m_pTable->setRowCount(0);
    for (const QPointF &objPoint : lstPoints)
        AppendRow(objPoint);
    slUpdateCurv();
}

QList<QPointF> CDlgPolyDataCfg::GetPoints() const
{
    QList<QPointF> lstPoints;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow)
        lstPoints.append(QPointF(CellNumber(m_pTable->item(nRow, COL_X)), CellNumber(m_pTable->item(nRow, COL_Y))));
    // The stable sort keeps points with equal x in table order. Only the returned list is sorted;
    // the rows stay where they are.
    std::stable_sort(lstPoints.begin(), lstPoints.end(),
                     [](const QPointF &objA, const QPointF &objB) { return objA.x() < objB.x(); });
    return lstPoints;
}

void CDlgPolyDataCfg::slNewPoint()
{
    // The new row goes to the end of the table, while the curve shows its point at x = 0.
    AppendRow(QPointF(0.0, 0.0));
    slUpdateCurv();
}

void CDlgPolyDataCfg::slDelPoint()
{
    // Runs from the last row up because a removal shifts the later rows. Going down, removing row
    // 1 would move row 2 into its place and the loop would step over it.
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, COL_ID);
        if (pItem && pItem->checkState() == Qt::Checked)
            m_pTable->removeRow(nRow);
    }
    Renumber();
    slUpdateCurv();
}

void CDlgPolyDataCfg::slUpdateCurv()
{
    if (!m_pCurve)
        return;
    m_pCurve->data()->clear();
    // The plot owns the labels and deletes them here; otherwise each redraw would leave the old
    // ones behind.
    m_pPlot->clearItems();
    const QList<QPointF> lstPoints = GetPoints();
    for (const QPointF &objPoint : lstPoints) {
        m_pCurve->addData(objPoint.x(), objPoint.y());
        auto *pText = new QCPItemText(m_pPlot);
        // Plot coordinates tie the label to its point, so it moves along when the axes are
        // rescaled below.
        pText->position->setType(QCPItemPosition::ptPlotCoords);
        pText->position->setCoords(objPoint.x(), objPoint.y());
        pText->setText(QStringLiteral("x=%1\ny=%2").arg(objPoint.x()).arg(objPoint.y()));
        pText->setPadding(QMargins(2, 2, 2, 2));
    }
    m_pCurve->rescaleAxes();
    // A margin around the data, so the labels of the outer points are not cut.
    m_pPlot->xAxis->scaleRange(1.25);
    // Scaling works about the centre of the range: 0 to 10 becomes -1.25 to 11.25.
    m_pPlot->yAxis->scaleRange(1.25);
    m_pPlot->replot();
}
