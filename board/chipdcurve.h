#pragma once

// Two bound points plotted against each other: X from the first, Y from
// the second, one point per refresh cycle; all points are cleared every
// clear period.

#include "board/chipdata.h"
#include "widgets/vrxuicurve.h"

#include <QColor>

class CChipDCurve : public CVrxUICurve, public CChipData
{
    Q_OBJECT

public:
    explicit CChipDCurve(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    qint32 GetClearPeriod() const { return m_nClearPeriod; }

private:
    qint32 m_nClearPeriod = 30;
    qint32 m_nTickCount = 0;
    bool m_bXReceived = false;
    double m_fX = 0;
    bool m_bYReceived = false;
    double m_fY = 0;
    QColor m_objPointColor;
    qint32 m_nPointSize = 5;
    bool m_bCycleOpen = false;
};
