/*
 * Edits one value axis in a two-column table, with switches for the automatic range and the two
 * alarm lines and number cells for the rest. BuildUI fills the cells from the given parameters,
 * sets which ones can be edited and connects the signals last, so filling triggers no correction.
 * After that the switches lock or free their number rows, and slParaChanged keeps the lower bound
 * from passing the top one. The cells hold the state; GetPara parses them on request.
 */
#include "curves/dlgcurveyaxismgr.h"

#include "app/msgtable.h"
#include "curves/curvedialogframe.h"
#include "widgets/kvtablewidget.h"
#include "widgets/switchbutton.h"

#include <QPushButton>

CDlgCurveYAxisMgr::CDlgCurveYAxisMgr(const QString &strTitle, const CURVE_AXIS_PARA_S &stPara, QWidget *pParent)
    : QDialog(pParent)
{
    setWindowTitle(strTitle);
    setMinimumHeight(400);
    BuildUI(stPara);
}

void CDlgCurveYAxisMgr::BuildUI(const CURVE_AXIS_PARA_S &stPara)
{
    // One entry for each row in the order of the row enum; a row added there needs its entry at
    // the same position here.
    static const int s_arrLabels[ROW_COUNT] = {228, 22, 21, 229, 230, 231, 232};
    const CURVE_DIALOG_FRAME_S stFrame = BuildCurveDialogFrame(this, ROW_COUNT, s_arrLabels);
    m_pTable = stFrame.pTable;
    m_pOk = stFrame.pOk;
    m_pCancel = stFrame.pCancel;

    auto fnSwitch = [this](int nRow, bool bOn) {
        auto *pSwitch = new SwitchButton;
        pSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
        pSwitch->setShowText(true);
        pSwitch->setReadOnly(false);
        pSwitch->setChecked(bOn);
        m_pTable->setCellWidget(nRow, 1, pSwitch);
        return pSwitch;
    };
    m_pAuto = fnSwitch(ROW_AUTO, stPara.AutoRange != 0);
    m_pAlarmUp = fnSwitch(ROW_UP_SWITCH, stPara.AlarmUpSwitch != 0);
    m_pAlarmDn = fnSwitch(ROW_DN_SWITCH, stPara.AlarmDnSwitch != 0);
    // The item under a switch is enabled but neither editable nor selectable, so no text editor
    // opens behind the widget.
    for (int nRow : {ROW_AUTO, ROW_UP_SWITCH, ROW_DN_SWITCH}) {
        auto *pItem = new QTableWidgetItem;
        pItem->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, 1, pItem);
    }
    for (int nRow : {ROW_LOWER, ROW_TOP, ROW_UP_VALUE, ROW_DN_VALUE}) {
        auto *pItem = new QTableWidgetItem;
        pItem->setTextAlignment(Qt::AlignCenter);
        m_pTable->setItem(nRow, 1, pItem);
    }
    SetNumberCell(ROW_LOWER, stPara.Lower);
    SetNumberCell(ROW_TOP, stPara.Top);
    SetNumberCell(ROW_UP_VALUE, stPara.AlarmUpValue);
    SetNumberCell(ROW_DN_VALUE, stPara.AlarmDnValue);
    // The switches are connected further down, so the first locking of the number rows is done by
    // hand.
    slRangeModeChanged();
    slAlarmUpModeChanged();
    slAlarmDnModeChanged();

    connect(m_pAuto, &SwitchButton::siClicked, this, &CDlgCurveYAxisMgr::slRangeModeChanged);
    connect(m_pAlarmUp, &SwitchButton::siClicked, this, &CDlgCurveYAxisMgr::slAlarmUpModeChanged);
    connect(m_pAlarmDn, &SwitchButton::siClicked, this, &CDlgCurveYAxisMgr::slAlarmDnModeChanged);
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgCurveYAxisMgr::slParaChanged);
}

void CDlgCurveYAxisMgr::SetNumberCell(int nRow, double fValue)
{
    // Without the blocker the new text would raise cellChanged and run slParaChanged again from
    // within itself.
    const QSignalBlocker objBlock(m_pTable);
    m_pTable->item(nRow, 1)->setText(QString::number(fValue, 'g', 15));
}

double CDlgCurveYAxisMgr::CellNumber(int nRow) const
{
    // Text that is not a number reads as 0, and that 0 then takes part in the bounds check.
    return m_pTable->item(nRow, 1)->text().trimmed().toDouble();
}

void CDlgCurveYAxisMgr::SetEditable(int nRow, bool bEditable)
{
    // Changing an item's flags also counts as a cell change, so it is kept from slParaChanged too.
    const QSignalBlocker objBlock(m_pTable);
    m_pTable->item(nRow, 1)->setFlags(bEditable ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable
                                                : Qt::NoItemFlags);
}

void CDlgCurveYAxisMgr::slRangeModeChanged()
{
    SetEditable(ROW_LOWER, !m_pAuto->checked());
    SetEditable(ROW_TOP, !m_pAuto->checked());
}

void CDlgCurveYAxisMgr::slAlarmUpModeChanged()
{
    SetEditable(ROW_UP_VALUE, m_pAlarmUp->checked());
}

void CDlgCurveYAxisMgr::slAlarmDnModeChanged()
{
    SetEditable(ROW_DN_VALUE, m_pAlarmDn->checked());
}

void CDlgCurveYAxisMgr::slParaChanged(int row, int column)
{
    if (column != 1)
        return;
    const double fLower = CellNumber(ROW_LOWER);
    const double fTop = CellNumber(ROW_TOP);
    // Equal bounds pass. Otherwise the cell just edited gives way: with 50 to 100, typing 120 as
    // lower gives 99, and typing 20 as top gives 51.
    if (fLower <= fTop)
        return;
    if (row == ROW_LOWER)
        SetNumberCell(ROW_LOWER, fTop - 1);
    else if (row == ROW_TOP)
        SetNumberCell(ROW_TOP, fLower + 1);
}

CURVE_AXIS_PARA_S CDlgCurveYAxisMgr::GetPara() const
{
    CURVE_AXIS_PARA_S stPara;
    stPara.AutoRange = m_pAuto->checked() ? 1 : 0;
    // Bounds and alarm values are returned even while their switch has them locked, so they are
    // still there when it is turned back.
    stPara.Lower = CellNumber(ROW_LOWER);
    stPara.Top = CellNumber(ROW_TOP);
    stPara.AlarmUpSwitch = m_pAlarmUp->checked() ? 1 : 0;
    stPara.AlarmUpValue = CellNumber(ROW_UP_VALUE);
    stPara.AlarmDnSwitch = m_pAlarmDn->checked() ? 1 : 0;
    stPara.AlarmDnValue = CellNumber(ROW_DN_VALUE);
    return stPara;
}
