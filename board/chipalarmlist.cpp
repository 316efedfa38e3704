/*
 * Shows the rows of alarm_data whose state_c is "NO" in a two-column table. The table is rebuilt
 * as a whole on construction, after each parameter and on each siAlarmRecordChanged signal, which
 * is why the chip never asks for a timed refresh. Parameters only store colours or set the style
 * sheet; the rebuild then carries the stored colours into the cells.
 */
#include "board/chipalarmlist.h"

#include "board/boardeditrules.h"
#include "board/chipkeyreaders.h"
#include "services/alarmrecords.h"
#include "services/corefunc.h"

#include <QHeaderView>
#include <QSqlQuery>

namespace {

struct ALARM_ROW_S
{
    QString strTime;
    QString strID;
    QString strName;
    QString strLevel;
};

} // namespace

CChipAlarmList::CChipAlarmList(QWidget *pParent) : QTableWidget(pParent)
{
    setShowGrid(true);
    setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->setDefaultSectionSize(35);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    setColumnCount(2);
    setColumnWidth(0, 180);
    setColumnWidth(1, 200);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSortingEnabled(false);
    // The first fill runs before any parameter has arrived and so uses the default colours of the
    // header.
    slAlarmsListUpdate();
    connect(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmRecordChanged, this,
            &CChipAlarmList::slAlarmsListUpdate);
}

void CChipAlarmList::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // For "bodercolor", "red" enters the style sheet as "#FFFF0000", and a text that is no colour
    // enters it as "#FF000000".
    if (strKey == QLatin1String("txtclr")) {
        m_objTextColor = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("bodercolor")) {
        // Only a parsed colour reaches the style sheet.
        setStyleSheet(QString("QTableWidget { border: 1px solid %1; gridline-color: %1; "
                              "background: transparent; }")
                          .arg(ColorToText(ColorFromText(strValue, Qt::black))));
    } else if (strKey == QLatin1String("majorcolor")) {
        m_objMajorColor = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("minorcolor")) {
        m_objMinorColor = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("warngcolor")) {
        m_objTipColor = ReadParaColor(strValue);
    } else {
        WarnInvalidExtroPara("CChipAlarmList::setExtroParaValue", strKey, strValue);
    }
    // Existing items hold their own copies of the colours, so a new colour shows only after the
    // rows are built again.
    slAlarmsListUpdate();
}

bool CChipAlarmList::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

QColor CChipAlarmList::LevelColor(const QString &strLevel) const
{
    // Both languages' names count, so rows written before a language switch keep their colour.
    switch (AlarmLevelOfText(strLevel)) {
    case 0:
        return m_objMajorColor;
    case 1:
        return m_objMinorColor;
    case 2:
        return m_objTipColor;
    // The invalid colour tells the fill loop to set no background, leaving the cell transparent.
    default:
        return QColor();
    }
}

void CChipAlarmList::slAlarmsListUpdate()
{
    QSqlDatabase objDb = AlarmReaderDb(QString::fromLatin1(g_pszAlarmSummaryConn));
    // Returning before the table is cleared keeps the rows shown so far when the database cannot
    // be opened.
    if (!objDb.isOpen() && !objDb.open())
        return;
    // The rows are collected first because the table must be given its row count before the items
    // go in.
    QList<ALARM_ROW_S> lstRows;
    QSqlQuery objQuery(objDb);
    // The column order here is what the value(0) to value(3) reads below depend on.
    objQuery.prepare(QStringLiteral("SELECT id,name,level,time_t FROM alarm_data WHERE state_c == ?"));
    objQuery.addBindValue(QStringLiteral("NO"));
    if (objQuery.exec()) {
        while (objQuery.next()) {
            ALARM_ROW_S stRow;
            stRow.strID = objQuery.value(0).toString();
            stRow.strName = objQuery.value(1).toString();
            stRow.strLevel = objQuery.value(2).toString();
            stRow.strTime = objQuery.value(3).toString();
            lstRows.append(stRow);
        }
    }
    // This deletes the old items, which belong to the table; the row count then grows or shrinks
    // to the new list.
    clearContents();
    setRowCount(lstRows.size());
    for (int nRow = 0; nRow < lstRows.size(); ++nRow) {
        const ALARM_ROW_S &stRow = lstRows.at(nRow);
        const QColor objBack = LevelColor(stRow.strLevel);
        // Name "Pump" with ID "7" shows as "Pump(7)". Both texts go into one arg() call, so a "%2"
        // inside a name is not taken for a placeholder.
        const QString arrTexts[2] = {stRow.strTime, QString("%1(%2)").arg(stRow.strName, stRow.strID)};
        for (int nCol = 0; nCol < 2; ++nCol) {
            auto *pItem = new QTableWidgetItem(arrTexts[nCol]);
            pItem->setTextAlignment(Qt::AlignCenter);
            pItem->setForeground(m_objTextColor);
            if (objBack.isValid())
                pItem->setBackground(objBack);
            // Enabled alone leaves the cell neither selectable nor editable, whatever selection
            // mode the table has.
            pItem->setFlags(Qt::ItemIsEnabled);
            // The table takes ownership of the item.
            setItem(nRow, nCol, pItem);
        }
    }
}
