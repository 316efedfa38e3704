/*
 * Sends the current time as text to the bound points, by hand through slDoubleClick or by count
 * through onTimeShown. Both call SyncTime and read its answer: OK, an empty text when nothing was
 * sent, or the first failure. The automatic path shares its tick count with setExtroParaValue,
 * which restarts it when automatic sync or its interval is set.
 */
#include "board/chipdatetime.h"

#include "app/clock.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/synctimetext.h"
#include "device/deviceagent.h"

#include <QDebug>

CChipDateTime::CChipDateTime(QWidget *pParent)
    : LcdDateTime(pParent)
{
    connect(this, &LcdDateTime::siDoubleClick, this, &CChipDateTime::slDoubleClick);
    startClock(1000);
}

void CChipDateTime::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "tagcolor") {
        QPalette objPalette = palette();
        objPalette.setColor(QPalette::WindowText, QColor(strValue));
        setPalette(objPalette);
    } else if (strKey == "stt") {
        m_nSyncFormat = strValue.toInt();
    } else if (strKey == "asyn_t") {
        m_bAutoSync = strValue != "OFF";
        m_nTickCount = 0;
    } else if (strKey == "synt_intvl") {
        // Zero, negative or unreadable text becomes 1, which syncs on each tick.
        m_nSyncIntvl = qMax(1, strValue.toInt());
        m_nTickCount = 0;
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipDateTime::setExtroParaValue" << strKey << strValue;
    }
}

bool CChipDateTime::IsRefreshDue(bool bVisible)
{
    // The chip displays no bound value, so it never asks the board for fresh ones.
    Q_UNUSED(bVisible)
    return false;
}

QString CChipDateTime::SyncTime()
{
    if (m_lstBindDatas.isEmpty())
        return QString();
    QString strText;
    if (!BuildSyncTimeText(CurrentDateTime(), m_nSyncFormat, strText))
        return QString();
    QString strResult = "OK";
    for (const CHIP_DATA_BIND_S &stBind : qAsConst(m_lstBindDatas)) {
        const QString strAnswer = WriteDeviceData(stBind.DeviceID, stBind.DataID, strText);
        // A failed write does not stop the loop; of the answers OK, E1, E2 the caller gets E1.
        if (strAnswer != "OK" && strResult == "OK")
            strResult = strAnswer;
    }
    return strResult;
}

void CChipDateTime::slDoubleClick()
{
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(759));
        return;
    }
    const QString strResult = SyncTime();
    if (strResult == "OK")
        ShowToast(GetMsgText(760));
    else if (strResult.isEmpty())
        ShowToast(GetMsgText(745)); // a format without a text form: nothing was sent
    else
        ShowToast(strResult);
}

void CChipDateTime::onTimeShown()
{
    if (m_bAutoSync) {
        ++m_nTickCount;
        // With an interval of 5, four ticks leave here and the fifth syncs, then falls through to
        // the reset at the end.
        if (m_nTickCount < m_nSyncIntvl)
            return;
        const QString strResult = SyncTime();
        if (strResult == "OK") {
            m_bAutoFailShown = false;
        } else if (!strResult.isEmpty() && !m_bAutoFailShown) {
            m_bAutoFailShown = true;
            ShowToast(strResult);
        }
    }
    m_nTickCount = 0;
}
