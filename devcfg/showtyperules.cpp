/*
 * Maps a transmission type and a register count to the display types allowed, and checks a chosen
 * type against that list. The picker's list and the check share one switch, so for sizes within 16
 * bits they agree. The order inside each list matters, because its first entry is what a refused
 * type is replaced with.
 */
#include "devcfg/showtyperules.h"

#include "model/configrecords.h"

namespace {

// Epoch seconds need exactly one 32-bit value: two registers.
constexpr int EPOCH_SEC_SIZE = 2;

QList<int> ValidShowTypes(int nSize, int nPrtcType)
{
    switch (nPrtcType) {
    case PRTC_TYPE_INT:
        return {SHOW_TYPE_FLOAT, SHOW_TYPE_DEC, SHOW_TYPE_HEX, SHOW_TYPE_ENUM, SHOW_TYPE_BINARY};
    case PRTC_TYPE_UINT: {
        QList<int> objTypes{SHOW_TYPE_FLOAT, SHOW_TYPE_DEC,    SHOW_TYPE_HEX,
                            SHOW_TYPE_ENUM,  SHOW_TYPE_BINARY, SHOW_TYPE_STRING};
        if (nSize == EPOCH_SEC_SIZE)
            objTypes << SHOW_TYPE_EPOCH_SEC;
        return objTypes;
    }
    case PRTC_TYPE_FLOAT:
        return {SHOW_TYPE_FLOAT};
    case PRTC_TYPE_BYTES:
        return {SHOW_TYPE_BYTES, SHOW_TYPE_STRING};
    case PRTC_TYPE_BIT:
        return {SHOW_TYPE_BINARY, SHOW_TYPE_ENUM};
    default:
        return {};
    }
}

} // namespace

QList<int> GetValidShowTypes(quint16 nSize, int nPrtcType)
{
    return ValidShowTypes(nSize, nPrtcType);
}

bool CheckShowType(int nSize, int nPrtcType, int nShowType, int &nValidType)
{
    // The size stays an int here: a size beyond 16 bits must not wrap to 2.
    const QList<int> objTypes = ValidShowTypes(nSize, nPrtcType);
    if (objTypes.contains(nShowType)) {
        nValidType = nShowType;
        return true;
    }
    // For example, SHOW_TYPE_EPOCH_SEC on an unsigned point of 4 registers is refused, and
    // nValidType becomes SHOW_TYPE_FLOAT, the head of that list.
    nValidType = objTypes.isEmpty() ? nShowType : objTypes.first();
    return false;
}

bool IsCurveSupported(int nShowType)
{
    return nShowType != SHOW_TYPE_BYTES && nShowType != SHOW_TYPE_EPOCH_SEC;
}
