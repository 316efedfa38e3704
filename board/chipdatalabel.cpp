/*
 * Shows one bound point as a title and a value line with its unit, and lets the user write a new
 * value to that point. Parameters and bindings set the look, title and unit; UpdateValue then
 * replaces the value line. No bare value is kept: the shown text is the store and currentValue
 * takes the unit off again, so the text and m_strUnit have to change together. A double-click runs
 * slWirteData, which asks through askValue and sends the answer to the first binding.
 */
#include "board/chipdatalabel.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "board/boardeditrules.h"
#include "board/chiplabelrules.h"
#include "board/chipwrites.h"
#include "devcfg/dlgoneedit.h"
#include "model/datastore.h"

CChipDataLabel::CChipDataLabel(QWidget *pParent)
    : ColorButton(pParent)
{
    setShowSuperText(true);
    setSuperText(QString());
    setSuperTextAlign(TextAlign_Top_Center);
    setTextAlign(TextAlign_Bottom_Center);
    setBorderColor(QColor("#FFFF8C00"));
    setNormalColor(QColor("#FFFF8C00"));
    QFont objTitleFont = superTextFont();
    objTitleFont.setPixelSize(18);
    objTitleFont.setWeight(QFont::Normal);
    setSuperTextFont(objTitleFont);
    QFont objValueFont = textFont();
    objValueFont.setPixelSize(22);
    objValueFont.setWeight(QFont::Bold);
    setTextFont(objValueFont);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The slot is virtual, so a derived label that overrides it gets its own version called
    // through this connection.
    connect(this, &ColorButton::siDoubleClicked, this, &CChipDataLabel::slWirteData);
}

void CChipDataLabel::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "bodercolor") {
        setBorderColor(ColorFromText(strValue, borderColor()));
    } else if (strKey == "boderwidth") {
        setBorderWidth(strValue.toInt());
    } else if (strKey == "rd_b") {
        setBorderRadius(strValue.toInt());
    } else if (strKey == "backcolor") {
        setNormalColor(ColorFromText(strValue, normalColor()));
    } else if (strKey == "tlcolor") {
        setSuperTextColor(ColorFromText(strValue, superTextColor()));
    } else if (strKey == "vlcolor") {
        setTextColor(ColorFromText(strValue, textColor()));
    } else if (strKey == "fsize") {
        QFont objFont = textFont();
        // Text that is no number reads as 0, and QFont wants a pixel size above 0, so the smallest
        // size is 1.
        objFont.setPixelSize(qMax(1, strValue.toInt()));
        setTextFont(objFont);
        setSuperTextFont(objFont);
    } else if (strKey == "shtl") {
        setShowSuperText(strValue == "ON");
    } else if (strKey == "tpos") {
        // Bounded before the cast to the enum: 12 becomes 8, and -3 or plain words become 0.
        setSuperTextAlign(TextAlign(qBound(0, strValue.toInt(), 8)));
    } else if (strKey == "vpos") {
        setTextAlign(TextAlign(qBound(0, strValue.toInt(), 8)));
    } else if (strKey == "default") {
        setText(strValue);
    } else if (strKey == "uint") {
        // The unit shown so far goes too, so a changed unit never piles up.
        const QString strBare = StripLabelUnit(text(), m_strUnit);
        m_strUnit = strValue;
        setText(LabelValueLine(StripLabelUnit(strBare, m_strUnit), m_strUnit));
    } else if (strKey == "ro") {
        // Just the exact text ON leaves the label writable; anything else, empty text included,
        // makes it read-only.
        m_bReadOnly = strValue != "ON";
    } else if (strKey == "tlname") {
        setSuperText(strValue);
    }
    // The label family ignores other keys without a line.
}

void CChipDataLabel::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    // The point's name replaces the title on show, so a tlname applied before this call disappears
    // from the label and one applied after it wins.
    if (!lstBindDatas.isEmpty())
        setSuperText(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
}

void CChipDataLabel::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (IsFirstBinding(nDeviceID, nDataID))
        setText(LabelValueLine(strValue, m_strUnit));
}

QString CChipDataLabel::currentValue() const
{
    return StripLabelUnit(text(), m_strUnit);
}

bool CChipDataLabel::askValue(QString &strValue)
{
    CDlgOneEdit objDlg(superText(), QVariant(currentValue()), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    strValue = objDlg.GetValue().toString();
    return true;
}

void CChipDataLabel::slWirteData()
{
    if (m_bReadOnly)
        return;
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    QString strValue;
    // Texts are compared, not numbers: with 5 on show, an entered 5 sends nothing while 5.0 is
    // written.
    if (!askValue(strValue) || strValue == currentValue())
        return;
    // The line changes with the next reported value, not on the write.
    WriteBindValue(m_lstBindDatas.first(), strValue);
}
