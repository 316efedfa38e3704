/*
 * Builds one row per binding and keeps its value cell up to date. SetBindDatas fills the rows from
 * the data point records and indexes them by point; UpdateValue uses that index to find the cell.
 * Parameters show or hide columns and set colours, and the fitter then adjusts the widths. The
 * name and value colours go into cells as they are created, so a colour parameter reaches only
 * rows built after it.
 */
#include "board/chiptableflat.h"

#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "board/chiptablefitter.h"
#include "board/chiptablestyle.h"
#include "board/chipvalueindex.h"
#include "model/datastore.h"

#include <QDebug>
#include <QHeaderView>

CChipTableFlat::CChipTableFlat(QWidget *pParent)
    : QTableWidget(pParent)
{
    // Columns 0 to 3 are name, value, unit and range. The fitter's flag lists and the column
    // numbers used below depend on this order.
    setColumnCount(4);
    setHorizontalHeaderLabels({GetMsgText(116), GetMsgText(114), GetMsgText(5), GetMsgText(117)});
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setVisible(false);
    // These modes hold only until the fitter's first pass, which sets each shown column to
    // Interactive and gives it a fixed width.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sorting would move cells to other rows, while m_hashFirstRow goes on holding the old row
    // numbers.
    setSortingEnabled(false);
    // Name, unit and range give way before the value does.
    m_pFitter = new CChipTableFitter(this, {false, true, false, false}, {false, true, false, false});
    restyle();
}

QTableWidgetItem *CChipTableFlat::newItem(const QString &strText, const QColor &objColor) const
{
    auto *pItem = new QTableWidgetItem(strText);
    // With this flag alone a cell can be neither edited nor selected, whatever the table's
    // selection mode.
    pItem->setFlags(Qt::ItemIsEnabled);
    pItem->setTextAlignment(Qt::AlignCenter);
    pItem->setForeground(objColor);
    return pItem;
}

void CChipTableFlat::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // Old cells are removed first; otherwise a binding without a record would keep the texts of
    // the row that stood there before.
    clearContents();
    setRowCount(lstBindDatas.size());
    // For points A, B, A in rows 0, 1, 2 the loop inserts 2, 1, 0. QHash::insert replaces the
    // value of a key already present, so A ends at row 0.
    m_hashFirstRow.clear();
    // Inserted last to first, so each point keeps its first row.
    for (int i = lstBindDatas.size() - 1; i >= 0; --i)
        m_hashFirstRow.insert(ChipValueKey(lstBindDatas[i].DeviceID, lstBindDatas[i].DataID), i);
    for (int i = 0; i < lstBindDatas.size(); ++i) {
        DEVICE_DATA_PARA_S stCfg;
        // A binding without a data point record stays an empty row.
        if (!GetDeviceDataCfg(lstBindDatas[i].DeviceID, lstBindDatas[i].DataID, stCfg))
            continue;
        setItem(i, 0, newItem(stCfg.Name, m_objNameColor));
        item(i, 0)->setToolTip(BoundedShownText(stCfg.Name));
        // Created empty so that UpdateValue has a cell to write into.
        setItem(i, 1, newItem(QString(), m_objValueColor));
        setItem(i, 2, newItem(stCfg.Unit, m_objNameColor));
        setItem(i, 3, newItem(stCfg.Range, m_objNameColor));
        item(i, 3)->setToolTip(BoundedShownText(stCfg.Range));
    }
    m_pFitter->Refit();
    // The 30 repeats the row height set in the constructor, so the two must change together. Ten
    // bindings give 10 * 30 + 2 = 302 pixels.
    setMinimumHeight(30 * lstBindDatas.size() + 2);
    CChipData::SetBindDatas(lstBindDatas);
}

void CChipTableFlat::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "uint") {
        setColumnHidden(2, strValue != "ON");
    } else if (strKey == "vcolmnHead") {
        horizontalHeader()->setVisible(strValue == "ON");
    } else if (strKey == "vrange") {
        setColumnHidden(3, strValue != "ON");
    } else if (strKey == "tlcolor") {
        m_objNameColor = QColor(strValue);
    } else if (strKey == "vlcolor") {
        m_objValueColor = QColor(strValue);
    } else if (strKey == "gdcolor") {
        m_strGridColor = strValue;
    } else if (strKey == "backcolor") {
        m_strBackColor = strValue;
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipTableFlat::setExtroParaValue" << strKey << strValue;
    }
    // The grid and background colours were only stored above; this call puts them into the style
    // sheets.
    restyle();
    m_pFitter->Refit();
}

void CChipTableFlat::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Only the first row bound to the point takes the value.
    const int nRow = m_hashFirstRow.value(ChipValueKey(nDeviceID, nDataID), -1);
    // A point without a row gives -1. A row left empty for lack of a record is still indexed, but
    // its cell is null, which SetValueText ignores.
    if (nRow < 0 || nRow >= rowCount())
        return;
    m_pFitter->SetValueText(item(nRow, 1), strValue);
}

void CChipTableFlat::restyle()
{
    ApplyChipTableStyle(this, m_strBackColor, m_strGridColor);
}
