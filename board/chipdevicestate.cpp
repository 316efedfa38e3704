/*
 * Colours a lamp by the state of the first bound device. The state comes in two ways: SetBindDatas
 * asks for it once, and slDeviceStateChanged receives later changes. Both end in showDeviceState,
 * which picks among the colours set by the parameters through StateColorKey.
 */
#include "board/chipdevicestate.h"

#include "device/deviceagent.h"
#include "model/devicestore.h"

#include <QDebug>

CChipDeviceState::CChipDeviceState(QWidget *pParent)
    : CCtlStateLight(pParent)
{
    // The text form of SLOT is matched at run time, so a change to the slot's signature has to be
    // repeated here.
    ConnectDevState(this, SLOT(slDeviceStateChanged(quint32, quint16)));
}

void CChipDeviceState::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "layout") {
        SetTextPosition(strValue.toInt());
    } else if (strKey == "tagshow") {
        SetTextVisible(strValue == "ON");
    } else if (strKey == "tagcolor") {
        SetTextColor(QColor(strValue));
    } else if (strKey == "fsize") {
        QFont objFont = font();
        objFont.setPixelSize(static_cast<int>(strValue.toUInt()));
        setFont(objFont);
    } else if (strKey == "dev_null") {
        // The colour is stored without recolouring the lamp; it shows from the next
        // showDeviceState call on, as do the four below.
        m_objNull = QColor(strValue);
    } else if (strKey == "dev_run") {
        m_objRun = QColor(strValue);
    } else if (strKey == "dev_stop") {
        m_objStop = QColor(strValue);
    } else if (strKey == "dev_link") {
        m_objLink = QColor(strValue);
    } else if (strKey == "dev_err") {
        m_objErr = QColor(strValue);
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipDeviceState::setExtroParaValue" << strKey << strValue;
    }
}

void CChipDeviceState::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    if (lstBindDatas.isEmpty())
        return;
    m_nDeviceID = lstBindDatas.first().DeviceID;
    SetText(GetDeviceName(m_nDeviceID));
    // Asking now gives the lamp a colour at once instead of at the next state change.
    showDeviceState(GetDeviceState(m_nDeviceID));
}

bool CChipDeviceState::IsRefreshDue(bool bVisible)
{
    // States are pushed to the slot, so the board need not fetch values.
    Q_UNUSED(bVisible)
    return false;
}

QString CChipDeviceState::StateColorKey(quint16 nState)
{
    // States 1 and 5 share a colour; 2, 6 and anything higher fall to the default.
    switch (nState) {
    case 0: return "dev_null";
    case 1:
    case 5: return "dev_run";
    case 3: return "dev_stop";
    case 4: return "dev_link";
    default: return "dev_err";
    }
}

void CChipDeviceState::slDeviceStateChanged(quint32 nDeviceID, quint16 nState)
{
    if (nDeviceID == m_nDeviceID)
        showDeviceState(nState);
}

void CChipDeviceState::showDeviceState(quint16 nState)
{
    const QString strKey = StateColorKey(nState);
    if (strKey == "dev_null")
        SetStateColor(m_objNull);
    else if (strKey == "dev_run")
        SetStateColor(m_objRun);
    else if (strKey == "dev_stop")
        SetStateColor(m_objStop);
    else if (strKey == "dev_link")
        SetStateColor(m_objLink);
    else
        SetStateColor(m_objErr);
}
