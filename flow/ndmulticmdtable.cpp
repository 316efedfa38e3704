/*
 * Shows the target points of a multi-point write node as table rows and sends their values to the
 * devices in one batch. Row n of the table stands for element n of m_lstDevDatas, and SetDevDatas
 * builds both together, so it is the way to change the points. Values live only in the cells of
 * the value column: SetCmdValue fills them, PendingCmds collects them and WriteCmds sends the
 * result.
 */
#include "flow/ndmulticmdtable.h"

#include "app/prompt.h"
#include "devcfg/dlgmultidatasel.h"
#include "device/deviceagent.h"
#include "flow/flowtextlook.h"
#include "model/datastore.h"
#include "model/devicestore.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
// Master, slave and host devices.
constexpr int kRowHeight = 30;
// The order matters: BuildUI sizes every column before COL_VALUE to its contents and lets
// COL_VALUE take the remaining width.
enum { COL_INDEX, COL_DEVICE, COL_DATA, COL_VALUE, COL_COUNT };
} // namespace

CNdMultiCmdTable::CNdMultiCmdTable(QWidget *pParent)
    : QTableWidget(pParent)
{
    BuildUI();
}

void CNdMultiCmdTable::BuildUI()
{
    setColumnCount(COL_COUNT);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setVisible(false);
    // The background's leading 00 is its alpha, so the node shows through the table. The text
    // colour is fetched once, here.
    setStyleSheet(QStringLiteral("QTableWidget {color: %1; background-color:#00FFFFFF; gridline-color:gray; border-color:gray;} ")
                      .arg(FlowTextColor()));
    for (int nCol = COL_INDEX; nCol < COL_VALUE; ++nCol)
        horizontalHeader()->setSectionResizeMode(nCol, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(COL_VALUE, QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sorting would move the rows away from their points in m_lstDevDatas, and values would go to
    // the wrong device.
    setSortingEnabled(false);
    setFixedSize(350, 332);
}

QString CNdMultiCmdTable::RowLabel(int nRow)
{
    // Rows count from 0 and labels from 1, padded to two digits: row 0 gives X01, row 9 gives X10.
    return QStringLiteral("X%1").arg(nRow + 1, 2, 10, QLatin1Char('0'));
}

QTableWidgetItem *CNdMultiCmdTable::NewCell(const QString &strText)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignCenter);
    // Without the editable flag the user cannot type into a cell; values come in through
    // SetCmdValue.
    pItem->setFlags(Qt::ItemIsEnabled);
    return pItem;
}

void CNdMultiCmdTable::SetDevDatas(const QList<KV_DEV_DATA_S> &lstDevDatas)
{
    m_lstDevDatas = lstDevDatas.mid(0, kMaxPoints);
    clearContents();
    setRowCount(m_lstDevDatas.size());
    for (int nRow = 0; nRow < m_lstDevDatas.size(); ++nRow) {
        const KV_DEV_DATA_S &stPoint = m_lstDevDatas.at(nRow);
        setItem(nRow, COL_INDEX, NewCell(RowLabel(nRow)));
        setItem(nRow, COL_DEVICE, NewCell(GetDeviceName(stPoint.nDeviceID)));
        setItem(nRow, COL_DATA, NewCell(GetDataLabel(stPoint.nDeviceID, stPoint.nDataID)));
        // The empty cell has to exist, because SetCmdValue uses the item without a null check. Its
        // empty text keeps the row out of PendingCmds.
        setItem(nRow, COL_VALUE, NewCell(QString()));
    }
    // This lowers only the minimum set by setFixedSize: 4 points give 122, 10 points give 302,
    // while the maximum stays 332.
    setMinimumHeight(kRowHeight * m_lstDevDatas.size() + 2);
}

void CNdMultiCmdTable::SetCmdValue(int nRow, const QString &strValue)
{
    // Rows without a point do not exist in the table, so this check also covers an empty point
    // list.
    if (nRow < 0 || nRow >= rowCount())
        return;
    item(nRow, COL_VALUE)->setText(strValue);
    // There is no comparison with the old text: setting the same value again writes again, and
    // clearing one row still writes the others that hold a value.
    if (m_bWriteOnChange)
        WriteCmds();
}

DT_LIST_DEV_DATA_MAP CNdMultiCmdTable::PendingCmds() const
{
    DT_LIST_DEV_DATA_MAP lstCmds;
    for (int nRow = 0; nRow < m_lstDevDatas.size() && nRow < rowCount(); ++nRow) {
        const KV_DEV_DATA_S &stPoint = m_lstDevDatas.at(nRow);
        const QTableWidgetItem *pValue = item(nRow, COL_VALUE);
        // A row is left out when either id is 0 or its value is empty. With values "5", "" and "7"
        // on three valid points, the result holds the first and third.
        if (stPoint.nDeviceID == 0 || stPoint.nDataID == 0 || !pValue || pValue->text().isEmpty())
            continue;
        KV_DEV_DATA_MAP_S stCmd;
        stCmd.nDeviceID = stPoint.nDeviceID;
        stCmd.nDataID = stPoint.nDataID;
        stCmd.strValue = pValue->text();
        lstCmds.append(stCmd);
    }
    return lstCmds;
}

void CNdMultiCmdTable::WriteCmds()
{
    const DT_LIST_DEV_DATA_MAP lstCmds = PendingCmds();
    if (!lstCmds.isEmpty())
        WriteMultiDevData(lstCmds);
}

void CNdMultiCmdTable::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    QTableWidget::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    CDlgMultiDataSel objDlg(DEV_TYPE_ALL, kMaxPoints, m_lstDevDatas, false);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    // Accepting rebuilds the rows, so typed values are lost even if the same points were chosen
    // again; an empty choice empties the table. Cancelling keeps everything.
    SetDevDatas(lstChosen);
    // Emitted here and not in SetDevDatas, so filling the table from code does not report a user
    // change.
    emit siDataChanged();
}
