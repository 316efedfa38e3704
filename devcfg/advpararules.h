#pragma once

// The rules of the advanced Modbus parameter dialog apart from its widgets:
// which rows a device type shows and how a typed number is read back.

#include <QString>

enum ADV_ROW_EN {
    ADV_ROW_ADDR_OFFSET = 0,
    ADV_ROW_ADDR_UI = 1,
    ADV_ROW_CRC_ORDER = 2,
    ADV_ROW_BIT_ORDER = 3,
    ADV_ROW_BCAST1 = 4,
    ADV_ROW_BCAST2 = 5,
    ADV_ROW_PACK_WAY = 6,
    ADV_ROW_BIT_GAP = 7,
    ADV_ROW_REG_GAP = 8,
    ADV_ROW_MAX_BIT = 9,
    ADV_ROW_MAX_REG = 10,
    ADV_ROW_ONE_REG = 11,
    ADV_ROW_ONE_COIL = 12,
    ADV_ROW_CACHE_TIME = 13,
    ADV_ROW_IS_BC = 14,
    ADV_ROW_POLL_START = 15,
    ADV_ROW_POLL_INVL = 16,
    ADV_ROW_UNMAPPED_ZERO = 17,
    ADV_ROW_COUNT = 18
};

// A master hides the broadcast units and the slave's answer to unmapped
// addresses; a simulated slave all polling rows.
bool IsAdvRowVisible(int nDeviceType, int nRow);

// A typed number in the field's range; anything else reads as 0.
qint16 ReadAdvInt16(const QString &strText);
quint16 ReadAdvUInt16(const QString &strText);
quint32 ReadAdvUInt32(const QString &strText);
// Read as the field's type, then clamped to nMin .. nMax.
quint16 ReadAdvUInt16Clamped(const QString &strText, quint16 nMin, quint16 nMax);
quint32 ReadAdvUInt32Clamped(const QString &strText, quint32 nMin, quint32 nMax);
