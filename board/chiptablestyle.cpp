/*
 * Gives table chips a common look and common row names. ApplyChipTableStyle turns two colour texts
 * into style sheets for the table and its header, and ChipRowName builds the text for a name cell.
 * ApplyChipCmdListKey only stores the colours in the look, so its caller still has to apply the
 * style afterwards.
 */
#include "board/chiptablestyle.h"

#include "board/boardeditrules.h"

#include <QHeaderView>
#include <QTableWidget>

void ApplyChipTableStyle(QTableWidget *pTable, const QString &strBackColor, const QString &strGridColor)
{
    // The texts come from profiles: only a parsed colour reaches the style sheet.
    const QColor objBack = ColorFromText(strBackColor, Qt::white);
    const QColor objGrid = ColorFromText(strGridColor, QColor(0xD0, 0xD0, 0xD0));
    const QString strBack = ColorToText(objBack);
    const QString strGrid = ColorToText(objGrid);
    // The two-argument arg() fills %1 and both places of %2 in a single pass.
    pTable->setStyleSheet(QString("QTableWidget {background-color:%1; gridline-color:%2; border-color:%2;} ")
                              .arg(strBack, strGrid));
    pTable->horizontalHeader()->setStyleSheet(
        QString("QHeaderView::section {background-color:%1; border-bottom:1px solid %2; "
                "border-right:1px solid %2; border-top:0px; border-left:0px;}")
            .arg(strBack, strGrid));
    pTable->setShowGrid(objGrid.alpha() != 0);
}

QString ChipRowName(const DEVICE_DATA_PARA_S &stCfg, bool bShowUnit)
{
    // "Temp" with unit "C" becomes "Temp (C)", and with unit "--" it stays "Temp". Only the suffix
    // goes through arg(), so a percent sign in the name is left untouched.
    if (bShowUnit && !stCfg.Unit.isEmpty() && stCfg.Unit != "--")
        return stCfg.Name + QString(" (%1)").arg(stCfg.Unit);
    return stCfg.Name;
}

bool ApplyChipCmdListKey(CHIP_CMD_LIST_LOOK_S &stLook, QTableWidget *pTable, int nRangeColumn,
                         const QString &strKey, const QString &strValue)
{
    // Only the flag changes here; names already in the table stay until their texts are built
    // again. The header and range keys act on the table at once.
    if (strKey == "uint")
        stLook.bShowUnit = strValue == "ON";
    else if (strKey == "vcolmnHead")
        pTable->horizontalHeader()->setVisible(strValue == "ON");
    else if (strKey == "vrange")
        pTable->setColumnHidden(nRangeColumn, strValue != "ON");
    else if (strKey == "tlcolor")
        stLook.objNameColor = QColor(strValue);
    else if (strKey == "vlcolor")
        stLook.objValueColor = QColor(strValue);
    else if (strKey == "gdcolor")
        stLook.strGridColor = strValue;
    else if (strKey == "backcolor")
        stLook.strBackColor = strValue;
    else
        return false;
    return true;
}
