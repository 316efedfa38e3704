/*
 * Edits the refresh mode and three time settings of a curve window in a small table. The dialog
 * works on its own copy in m_stPara, so the caller's structure stays untouched. A typed value is
 * read from its cell, corrected and written back to both the copy and the cell, while the mode is
 * chosen in a separate dialog opened by a double click.
 */
#include "curves/dlgcurvebaseparamgr.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "curves/curvedatarules.h"
#include "curves/curvedialogframe.h"
#include "devcfg/dlgenumselect.h"
#include "widgets/kvtablewidget.h"

#include <QPushButton>

namespace {

// Used for the mode's name as well as its selection dialog, so that both refer to the same
// enumeration.
constexpr int REFRESH_MODE_ENUM = 14;

} // namespace

CDlgCurveBaseParaMgr::CDlgCurveBaseParaMgr(const CURVE_WIN_PARA_S &stPara, QWidget *pParent)
    : QDialog(pParent), m_stPara(stPara)
{
    setWindowTitle(GetMsgText(1001));
    setMinimumHeight(400);
    BuildUI();
}

void CDlgCurveBaseParaMgr::BuildUI()
{
    // The captions follow the order of the ROW_ values.
    static const int s_arrLabels[ROW_COUNT] = {222, 221, 224, 227};
    const CURVE_DIALOG_FRAME_S stFrame = BuildCurveDialogFrame(this, ROW_COUNT, s_arrLabels);
    m_pTable = stFrame.pTable;
    m_pOk = stFrame.pOk;
    m_pCancel = stFrame.pCancel;

    auto *pMode = new QTableWidgetItem(GetEnumName(REFRESH_MODE_ENUM, qint32(m_stPara.UpdateMode)));
    // Not editable in place; slTblDClicked opens the selection instead.
    pMode->setFlags(Qt::ItemIsEnabled);
    m_pTable->setItem(ROW_MODE, 1, pMode);
    // Covers the rows after ROW_MODE. The items must exist before SetValueCell, which uses them
    // unchecked.
    for (int nRow = ROW_UPDATE_TIME; nRow < ROW_COUNT; ++nRow) {
        auto *pItem = new QTableWidgetItem;
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        m_pTable->setItem(nRow, 1, pItem);
    }
    SetValueCell(ROW_UPDATE_TIME, m_stPara.UpdateTime);
    SetValueCell(ROW_MAX_RECORD, m_stPara.MaxRecordTime);
    SetValueCell(ROW_WIN_VIEW, m_stPara.WinViewTime);
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgCurveBaseParaMgr::slParaChanged);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgCurveBaseParaMgr::slTblDClicked);
}

void CDlgCurveBaseParaMgr::SetValueCell(int nRow, quint32 nValue)
{
    // Writing a corrected value would otherwise call slParaChanged again.
    const QSignalBlocker objBlock(m_pTable);
    m_pTable->item(nRow, 1)->setText(QString::number(nValue));
}

quint32 CDlgCurveBaseParaMgr::CellValue(int nRow) const
{
    // Text that is not an unsigned number, such as "abc" or "-5", gives 0, which then goes through
    // the correction like any other entry.
    return m_pTable->item(nRow, 1)->text().trimmed().toUInt();
}

void CDlgCurveBaseParaMgr::slParaChanged(int row, int column)
{
    if (column != 1)
        return;
    switch (row) {
    case ROW_UPDATE_TIME:
        m_stPara.UpdateTime = CorrectUpdateTime(CellValue(ROW_UPDATE_TIME));
        SetValueCell(row, m_stPara.UpdateTime);
        break;
    case ROW_MAX_RECORD:
        // Record time and view time are corrected against each other, each using the other's
        // current cell. Only the edited row changes; the other keeps its value.
        m_stPara.MaxRecordTime = CorrectMaxRecordTime(CellValue(ROW_MAX_RECORD), CellValue(ROW_WIN_VIEW));
        SetValueCell(row, m_stPara.MaxRecordTime);
        break;
    case ROW_WIN_VIEW:
        m_stPara.WinViewTime = CorrectWinViewTime(CellValue(ROW_WIN_VIEW), CellValue(ROW_MAX_RECORD));
        SetValueCell(row, m_stPara.WinViewTime);
        break;
    default:
        break;
    }
}

void CDlgCurveBaseParaMgr::slTblDClicked(int row, int column)
{
    if (row != ROW_MODE || column != 1)
        return;
    CDlgEnumSelect objDlg(REFRESH_MODE_ENUM, qint32(m_stPara.UpdateMode), GetMsgText(222), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const qint16 nValue = objDlg.GetSelValue();
    // The sign is tested before the conversion, because -1 would turn into 4294967295 and be
    // stored as a mode. Choosing the current mode again changes nothing.
    if (nValue < 0 || quint32(nValue) == m_stPara.UpdateMode)
        return;
    m_stPara.UpdateMode = quint32(nValue);
    const QSignalBlocker objBlock(m_pTable);
    m_pTable->item(ROW_MODE, 1)->setText(GetEnumName(REFRESH_MODE_ENUM, nValue));
}
