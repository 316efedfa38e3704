/*
 * Decides which parameter rows a device type shows and turns typed text into numbers, with 0 for
 * text that does not fit the type.
 */
#include "devcfg/advpararules.h"

#include "model/configrecords.h"

#include <algorithm>

bool IsAdvRowVisible(int nDeviceType, int nRow)
{
    if (nRow < 0 || nRow >= ADV_ROW_COUNT)
        return false;
    if (nDeviceType == DEV_TYPE_MB_MASTER)
        return nRow != ADV_ROW_BCAST1 && nRow != ADV_ROW_BCAST2 && nRow != ADV_ROW_UNMAPPED_ZERO;
    // Each type other than the master gets this set: rows 0 to 5 and row 17.
    return nRow <= ADV_ROW_BCAST2 || nRow == ADV_ROW_UNMAPPED_ZERO;
}

qint16 ReadAdvInt16(const QString &strText)
{
    bool bOk = false;
    const short nValue = strText.trimmed().toShort(&bOk);
    return bOk ? qint16(nValue) : 0;
}

quint16 ReadAdvUInt16(const QString &strText)
{
    bool bOk = false;
    const ushort nValue = strText.trimmed().toUShort(&bOk);
    return bOk ? quint16(nValue) : 0;
}

quint32 ReadAdvUInt32(const QString &strText)
{
    bool bOk = false;
    const uint nValue = strText.trimmed().toUInt(&bOk);
    return bOk ? quint32(nValue) : 0;
}

quint16 ReadAdvUInt16Clamped(const QString &strText, quint16 nMin, quint16 nMax)
{
    // Text that does not fit reads as 0 before the clamp, so "70000" ends at nMin, not at nMax.
    return std::clamp(ReadAdvUInt16(strText), nMin, nMax);
}

quint32 ReadAdvUInt32Clamped(const QString &strText, quint32 nMin, quint32 nMax)
{
    return std::clamp(ReadAdvUInt32(strText), nMin, nMax);
}
