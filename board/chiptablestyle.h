#pragma once

// The look and the row texts the table chips share.

#include "model/configrecords.h"

#include <QString>

class QTableWidget;

// Background and grid colours as colour texts; a grid colour of the
// #00RRGGBB form is fully transparent and hides the grid.
void ApplyChipTableStyle(QTableWidget *pTable, const QString &strBackColor, const QString &strGridColor);

// The point's name, followed by " (unit)" when asked for and the unit is
// neither empty nor "--".
QString ChipRowName(const DEVICE_DATA_PARA_S &stCfg, bool bShowUnit);
