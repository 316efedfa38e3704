#pragma once

// A lamp that follows one device's state, captioned with the device's name.

#include "board/chipdata.h"
#include "widgets/ctlstatelight.h"

class CChipDeviceState : public CCtlStateLight, public CChipData
{
    Q_OBJECT

public:
    explicit CChipDeviceState(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;
    quint32 GetDeviceID() const { return m_nDeviceID; }

    // The colour key of a device state: idle, running, forbidden, link
    // error, and fault for every other state.
    static QString StateColorKey(quint16 nState);

public slots:
    void slDeviceStateChanged(quint32 nDeviceID, quint16 nState);

private:
    void showDeviceState(quint16 nState);

    quint32 m_nDeviceID = 0;
    QColor m_objNull;
    QColor m_objRun;
    QColor m_objStop;
    QColor m_objLink;
    QColor m_objErr;
};
