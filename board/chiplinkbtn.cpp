/*
 * Keeps a link from the chip's parameters and hands it to the desktop on a click. The link is
 * stored as given and checked by IsOpenableLink only when clicked, so a refused one shows up as a
 * toast at that moment.
 */
#include "board/chiplinkbtn.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"

#include <QDebug>
#include <QUrl>

CChipLinkBtn::CChipLinkBtn(QWidget *pParent)
    : ToolButton(pParent)
{
    connect(this, &QToolButton::clicked, this, &CChipLinkBtn::slOperClicked);
}

void CChipLinkBtn::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "tlname") {
        setText(strValue);
    } else if (strKey == "fsize") {
        QFont objFont = font();
        objFont.setPixelSize(static_cast<int>(strValue.toUInt()));
        setFont(objFont);
    } else if (strKey == "tlcolor") {
        QPalette objPalette = palette();
        objPalette.setColor(QPalette::ButtonText, QColor(strValue));
        setPalette(objPalette);
    } else if (strKey == "url") {
        m_strUrl = strValue;
    } else if (strKey == "openPh") {
        setImage(strValue);
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipLinkBtn::setExtroParaValue" << strKey << strValue;
    }
}

// Nothing shown here depends on a bound value, so no refresh is due.
bool CChipLinkBtn::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

bool CChipLinkBtn::IsOpenableLink(const QUrl &objUrl)
{
    if (!objUrl.isValid())
        return false;
    const QString strScheme = objUrl.scheme().toLower();
    // A mail link has no host; its recipient is in the path, so that is what must be filled.
    if (strScheme == "mailto")
        return !objUrl.path().isEmpty();
    // A web link without a host, such as "http:", is refused.
    return (strScheme == "http" || strScheme == "https") && !objUrl.host().isEmpty();
}

void CChipLinkBtn::slOperClicked()
{
    // A button with no link configured stays silent.
    if (m_strUrl.isEmpty())
        return;
    // Tolerant parsing lets Qt correct small mistakes, such as a blank in the path, before the
    // check.
    const QUrl objUrl(m_strUrl, QUrl::TolerantMode);
    if (!IsOpenableLink(objUrl)) {
        ShowToast(GetMsgText(745));
        return;
    }
    OpenDesktopUrl(objUrl);
}
