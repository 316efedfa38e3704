#pragma once

// Up to three bound points plotted against time over a sliding window of
// minutes, with a legend row under the plot.

#include "board/chipdata.h"
#include "widgets/vrxuicurve.h"
#include "widgets/windowextremes.h"

#include <QColor>

class CChipRCurve : public CVrxUICurve, public CChipData
{
    Q_OBJECT

public:
    explicit CChipRCurve(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    double GetWindowMSecs() const { return m_fWindowMSecs; }
    bool IsAutoRange() const { return m_bAutoRange; }
    double GetValueMax() const { return m_fValueMax; }
    double GetValueMin() const { return m_fValueMin; }

    // Window minutes of a period text: 0 gives 1, above 1440 gives 1440.
    static quint32 WindowMinutes(const QString &strValue);

private:
    void ShowWindowEndingNow();
    void RescaleValueAxis();

    // The extremes of each graph's points in the window, kept as points come
    // and go, so autoscaling never walks a day of points.
    CWindowExtremes m_arrExtremes[3];

    double m_fWindowMSecs = 1800000;
    QColor m_arrColors[3];
    bool m_bAutoRange = true;
    double m_fValueMax = 100;
    double m_fValueMin = 0;
};
