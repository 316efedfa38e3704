#pragma once

// One bar per refresh cycle showing how much the bound point grew since the
// previous cycle, over a sliding window of hours.

#include "board/chipdata.h"
#include "widgets/vrxuicurve.h"

#include <QColor>

class CChipBarCurve : public CVrxUICurve, public CChipData
{
    Q_OBJECT

public:
    explicit CChipBarCurve(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    QCPBars *GetBars() const { return m_pBars; }
    double GetWindowMSecs() const { return m_fWindowMSecs; }
    // Bar width in key units: the refresh interval (ticks of 100 ms), at least 100 ms.
    double BarWidth() const;

private:
    void StyleBars();

    double m_fWindowMSecs = 1800000;
    QCPBars *m_pBars = nullptr;
    bool m_bSampleWanted = false;
    double m_fPrevValue = 0;
    QColor m_objBarColor;
};
