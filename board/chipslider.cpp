/*
 * Joins a ruler slider to one data point in both directions. UpdateValue moves the handle when the
 * first binding reports a value, and slSetValue answers the widget's valueChanged signal by asking
 * the user and writing to that same binding. Parameters set the colours, range, precision and
 * starting value.
 */
#include "board/chipslider.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/boardeditrules.h"
#include "board/chiplabelrules.h"
#include "board/chipwrites.h"

#include <QDebug>

CChipSlider::CChipSlider(QWidget *pParent)
    : RulerSlider(pParent)
{
    setLongStep(3);
    setShortStep(3);
    connect(this, &RulerSlider::valueChanged, this, &CChipSlider::slSetValue);
}

void CChipSlider::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "backcolor") {
        // The present colour is passed as the fallback for a text that gives none. Both gradient
        // ends then get the same colour, which makes the background flat.
        const QColor objColor = ColorFromText(strValue, getBgColorStart());
        setBgColorStart(objColor);
        setBgColorEnd(objColor);
        setTipBgColor(objColor);
    } else if (strKey == "tagcolor") {
        const QColor objColor = ColorFromText(strValue, getLineColor());
        setLineColor(objColor);
        setTipTextColor(objColor);
    } else if (strKey == "max") {
        setMaxValue(strValue.toDouble());
    } else if (strKey == "min") {
        setMinValue(strValue.toDouble());
    } else if (strKey == "default") {
        setValue(ChipValueNumber(strValue));
    } else if (strKey == "preci") {
        setPrecision(strValue.toInt());
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipSlider::setExtroParaValue" << strKey << strValue;
    }
}

void CChipSlider::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // The hand on the handle wins over a value read meanwhile.
    if (IsFirstBinding(nDeviceID, nDataID) && !getPressed())
        setValue(ChipValueNumber(strValue));
}

void CChipSlider::slSetValue(double fValue)
{
    // With no binding there is no point to write to, so the user is not asked.
    if (m_lstBindDatas.isEmpty())
        return;
    // The text is made once, with the slider's precision, so the question shows exactly what gets
    // written.
    const QString strValue = SliderValueText(fValue, getPrecision());
    if (!AskYesNo(GetMsgText(86) + ">>>>>" + strValue, QString()))
        return;
    WriteBindValue(m_lstBindDatas.first(), strValue);
}
