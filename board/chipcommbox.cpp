#include "board/chipcommbox.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/boardeditrules.h"
#include "board/chippopupcolors.h"
#include "board/chipwrites.h"
#include "model/datastore.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QSignalBlocker>

CChipCommbox::CChipCommbox(QWidget *pParent)
    : CPubComboBox(pParent)
{
    connect(this, &CPubComboBox::siUserIndexChanged, this, &CChipCommbox::slWirteData);
}

void CChipCommbox::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "tagcolor") {
        m_strTextColor = strValue;
        applyStyle();
    } else if (strKey == "backcolor") {
        m_strBackColor = strValue;
        applyStyle();
    } else if (strKey == "fsize") {
        QFont objFont = font();
        objFont.setPixelSize(qMax(1, strValue.toInt()));
        setFont(objFont);
    } else if (strKey == "shabl") {
        // Shown with the next fill of the entries.
        m_bShowValue = strValue == "ON";
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipCommbox::setExtroParaValue" << strKey << strValue;
    }
}

void CChipCommbox::applyStyle()
{
    // The texts come from profiles: only a parsed colour reaches the style sheet.
    const QColor objText = ColorFromText(m_strTextColor, palette().color(QPalette::Text));
    const QColor objBack = ColorFromText(m_strBackColor, palette().color(QPalette::Base));
    setStyleSheet(QString("QComboBox {color:%1; background: %2;}").arg(ColorToText(objText), ColorToText(objBack)));
    // The list would take the chip's text colour on the style's own list
    // background: it gets colours of its own that read on each other, in
    // every colour group (the list is a window that may not be active).
    const CHIP_POPUP_COLORS_S stPopup = ChipPopupColors(objText, objBack);
    QPalette objList = view()->palette();
    for (QPalette::ColorRole enRole : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        objList.setColor(enRole, stPopup.objText);
    for (QPalette::ColorRole enRole : {QPalette::Base, QPalette::Window, QPalette::Button})
        objList.setColor(enRole, stPopup.objBack);
    objList.setColor(QPalette::Highlight, stPopup.objSelectedBack);
    objList.setColor(QPalette::HighlightedText, stPopup.objSelectedText);
    view()->setPalette(objList);
}

void CChipCommbox::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    m_lstItems.clear();
    DEVICE_DATA_PARA_S stCfg;
    if (!lstBindDatas.isEmpty()
        && GetDeviceDataCfg(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID, stCfg)
        && stCfg.ShowType == SHOW_TYPE_ENUM)
        m_lstItems = stCfg.ENUMS;
    const QSignalBlocker objBlocker(this);
    SetItemList(m_lstItems, 0, m_bShowValue);
    // No entry is chosen by value: the first shows until a value is read.
    setCurrentIndex(m_lstItems.isEmpty() ? -1 : 0);
}

void CChipCommbox::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (!IsFirstBinding(nDeviceID, nDataID))
        return;
    for (int i = 0; i < m_lstItems.size(); ++i) {
        if (m_lstItems.at(i).Name == strValue) {
            // A value read is shown, never written back.
            const QSignalBlocker objBlocker(this);
            setCurrentIndex(i);
            return;
        }
    }
}

void CChipCommbox::slWirteData(int nValue)
{
    Q_UNUSED(nValue)
    const int nIndex = currentIndex();
    if (m_lstBindDatas.isEmpty() || nIndex < 0 || nIndex >= m_lstItems.size()) {
        ShowToast(GetMsgText(745));
        return;
    }
    WriteBindValue(m_lstBindDatas.first(), m_lstItems.at(nIndex).Name);
}
