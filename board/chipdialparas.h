#pragma once

// The parameters the two dial chips share (on GaugePanel and GaugeSpeed,
// which offer the same setters).

#include "board/chipkeyreaders.h"

#include <QString>

// Applies one pair to the dial; false for a key dials do not take.
template <class TDial>
bool ApplyDialChipPara(TDial *pDial, const QString &strKey, const QString &strValue)
{
    if (strKey == QLatin1String("tagcolor"))
        pDial->setTextColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("uint"))
        pDial->setUnit(strValue);
    else if (strKey == QLatin1String("preci"))
        pDial->setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("max"))
        pDial->setMaxValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("min"))
        pDial->setMinValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("default"))
        pDial->setValue(ReadParaNumber(strValue));
    else
        return false;
    return true;
}
