/*
 * Shows a sunken divider, horizontal until a parameter changes it; each parameter is stored before
 * it is applied.
 */
#include "board/chipline.h"

#include "board/chipkeyreaders.h"

CChipLine::CChipLine(QWidget *pParent) : QFrame(pParent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
}

void CChipLine::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // An unreadable width gives 0. For "direct" exactly "0" is horizontal and other texts
    // vertical.
    if (strKey == QLatin1String("width"))
        setLineWidth(ReadParaInt(strValue));
    else if (strKey == QLatin1String("direct"))
        setFrameShape(strValue == QLatin1String("0") ? QFrame::HLine : QFrame::VLine);
    else
        WarnInvalidExtroPara("CChipLine::setExtroParaValue", strKey, strValue);
}
