#include "board/chiptablestyle.h"

#include <QHeaderView>
#include <QTableWidget>

void ApplyChipTableStyle(QTableWidget *pTable, const QString &strBackColor, const QString &strGridColor)
{
    pTable->setStyleSheet(QString("QTableWidget {background-color:%1; gridline-color:%2; border-color:%3;} ")
                              .arg(strBackColor, strGridColor, strGridColor));
    pTable->horizontalHeader()->setStyleSheet(
        QString("QHeaderView::section {background-color:%1; border-bottom:1px solid %2; "
                "border-right:1px solid %2; border-top:0px; border-left:0px;}")
            .arg(strBackColor, strGridColor));
    pTable->setShowGrid(!strGridColor.contains("#00"));
}

QString ChipRowName(const DEVICE_DATA_PARA_S &stCfg, bool bShowUnit)
{
    if (bShowUnit && !stCfg.Unit.isEmpty() && stCfg.Unit != "--")
        return stCfg.Name + QString(" (%1)").arg(stCfg.Unit);
    return stCfg.Name;
}
