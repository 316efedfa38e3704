#pragma once

// The columns of a register map: which header names, in English or
// Chinese, in any case and with any blanks or punctuation, stand for which
// field of a data point, and the columns and titles the export writes for
// each kind of device. No widget, no store.

#include <QList>
#include <QString>

enum REGMAP_COLUMN_EN {
    RMC_NAME = 0,
    RMC_AREA,
    RMC_ADDRESS,
    RMC_TYPE,
    RMC_QUANTITY,
    RMC_BIT_OFFSET,
    RMC_BIT_COUNT,
    RMC_BYTE_ORDER,
    RMC_WORD_ORDER,
    RMC_SCALE,
    RMC_OFFSET,
    RMC_UNIT,
    RMC_DECIMALS,
    RMC_DISPLAY,
    RMC_ENUMS,
    RMC_ACCESS,
    RMC_INITIAL,
    RMC_STRATEGY,
    RMC_RANGE,
    RMC_DESCRIPTION,
    RMC_LEARNT,
    RMC_NUM
};

// The column a header names; -1 for a header the maps do not know.
int FindRegMapColumn(const QString &strHeader);

// The title the export writes, in the current language.
QString RegMapColumnTitle(int nColumn);

// The columns a device type's map holds, in the order the export writes
// them; the learnt mark only when some point carries it.
QList<int> RegMapDeviceColumns(int nDeviceType, bool bWithLearnt);
