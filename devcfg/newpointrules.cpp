/*
 * Computes addresses for new data points and reads the add dialog's texts. Sums are made in 32
 * bits and tested by FitsAt before being narrowed to 16, so an address cannot wrap round. The Read
 * functions leave their output untouched when they return false.
 */
#include "devcfg/newpointrules.h"

#include "comm/modbuscodec.h"
#include "devcfg/datapointrules.h"

#include <QRegularExpression>

namespace {

// One past the last address: Size 2 fits at 65534 (65536 in sum) but not at 65535. A Size of 0 is
// counted as 1.
constexpr quint32 NEW_POINT_ADDRESS_SPACE = 65536;

// Whether a point of that Size fits at the address without passing 65535.
bool FitsAt(quint32 nAddr, quint16 nSize)
{
    return nAddr + qMax<quint32>(nSize, 1) <= NEW_POINT_ADDRESS_SPACE;
}

} // namespace

quint16 GetAddressStep(const DEVICE_DATA_PARA_S &stData)
{
    if (IsRegisterBlock(stData.BLOCK) && IsPartialPoint(stData))
        return 0;
    return stData.Size;
}

quint16 StepAddressAfter(const DEVICE_DATA_PARA_S &stData)
{
    const quint32 nNext = quint32(stData.Addr) + GetAddressStep(stData);
    return FitsAt(nNext, stData.Size) ? quint16(nNext) : stData.Addr;
}

quint16 StepAddressBefore(const DEVICE_DATA_PARA_S &stData)
{
    const quint16 nStep = GetAddressStep(stData);
    if (nStep == 0)
        return stData.Addr;
    // Address 3 with a step of 4 gives 0 instead of wrapping below it.
    return stData.Addr > nStep ? quint16(stData.Addr - nStep) : 0;
}

QList<DEVICE_DATA_PARA_S> BuildNewDataCfgs(const DEVICE_DATA_PARA_S &stData, quint16 nStartAddr, int nCount)
{
    QList<DEVICE_DATA_PARA_S> lstNew;
    // From 65530 with Size 2 and a count of 5, three copies are made: 65530, 65532 and 65534. A
    // step of 0 puts all copies at the start address.
    const quint32 nStep = GetAddressStep(stData);
    DEVICE_DATA_PARA_S stNext = stData;
    quint32 nAddr = nStartAddr;
    for (int i = 0; i < nCount && FitsAt(nAddr, stData.Size); ++i) {
        stNext.Addr = quint16(nAddr);
        lstNew.append(stNext);
        nAddr += nStep;
    }
    return lstNew;
}

bool ReadNewDataCount(const QString &strText, quint16 &nCount)
{
    bool bOk = false;
    const quint16 nValue = strText.toUShort(&bOk, 10);
    if (!bOk || nValue < 1 || nValue > MAX_NEW_DATA_COUNT)
        return false;
    nCount = nValue;
    return true;
}

bool IsHexAddrText(const QString &strText)
{
    return strText.contains('H');
}

QString FixStartAddrText(const QString &strText, bool bHexMode)
{
    // Checks the form only: "99999" passes here and is refused by ReadStartAddrText.
    static const QRegularExpression objDec("\\A[0-9]{1,5}\\z");
    static const QRegularExpression objHex("\\A[a-fA-F0-9]{1,4}H?\\z");
    if (!bHexMode)
        return objDec.match(strText).hasMatch() ? strText : QStringLiteral("0");
    // "1F" becomes "1FH", while "1Fh" is replaced, as only a capital H is accepted.
    if (!objHex.match(strText).hasMatch())
        return QStringLiteral("0000H");
    return strText.endsWith('H') ? strText : strText + 'H';
}

bool ReadStartAddrText(const QString &strText, quint16 &nAddr)
{
    bool bOk = false;
    const quint16 nValue = strText.endsWith('H') ? strText.chopped(1).toUShort(&bOk, 16) : strText.toUShort(&bOk, 10);
    if (!bOk)
        return false;
    nAddr = nValue;
    return true;
}
