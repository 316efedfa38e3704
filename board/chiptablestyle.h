#pragma once

// The look and the row texts the table chips share.

#include "model/configrecords.h"

#include <QColor>
#include <QString>

class QTableWidget;

// Background and grid colours as colour texts; a grid colour of the
// #00RRGGBB form is fully transparent and hides the grid.
void ApplyChipTableStyle(QTableWidget *pTable, const QString &strBackColor, const QString &strGridColor);

// The keys the two command-list chips (command list, parameter list) share.
struct CHIP_CMD_LIST_LOOK_S
{
    bool bShowUnit = true;
    QColor objNameColor = QColor(Qt::black);
    QColor objValueColor = QColor(Qt::black);
    QString strGridColor = "#FFD0D0D0";
    QString strBackColor = "#FFFFFFFF";
};

// Applies one of those keys to the look and the table (nRangeColumn is the
// table's range column); false for a key that is not one of them.
bool ApplyChipCmdListKey(CHIP_CMD_LIST_LOOK_S &stLook, QTableWidget *pTable, int nRangeColumn,
                         const QString &strKey, const QString &strValue);

// The point's name, followed by " (unit)" when asked for and the unit is
// neither empty nor "--".
QString ChipRowName(const DEVICE_DATA_PARA_S &stCfg, bool bShowUnit);
