#pragma once

// One bound point read back from the daily history files over the last
// days, thinned so that at most 10000 points are drawn; a double click
// reads the files again.

#include "board/chipdata.h"
#include "widgets/vrxuicurve.h"

class CChipHCurve : public CVrxUICurve, public CChipData
{
    Q_OBJECT

public:
    explicit CChipHCurve(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;

    double GetPeriodDays() const { return m_fPeriodDays; }
    void LoadHisData();

    // Every how many rows one is taken for a day of nCount rows with quota nQuota.
    static qint64 HisSampleStep(qint64 nCount, qint64 nQuota);

private slots:
    void slCurveDoubleClick(QMouseEvent *pEvent);

private:
    double m_fPeriodDays = 30;
};
