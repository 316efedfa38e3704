/*
 * Binding rebuilds the item list with zeros, and each later value replaces its point's entry
 * before the sum is formed again over the whole list. Points that have not reported yet therefore
 * count as 0.
 */
#pragma once

// A label showing the sum of up to 100 points' last values with its unit.

#include "board/chipdatalabel.h"

#include <QList>

struct CHIP_SUM_ITEM_S
{
    quint32 nDeviceID;
    quint32 nDataID;
    double fValue;
};

class CChipArithSum : public CChipDataLabel
{
    Q_OBJECT

public:
    explicit CChipArithSum(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    void RefreshSum();
    int GetPrecision() const { return m_nPrecision; }

public slots:
    void slWirteData() override;

private:
    // Passed to FormatChipSum; a negative "preci" is stored as 0.
    int m_nPrecision = 1;
    QList<CHIP_SUM_ITEM_S> m_lstSumItems;
};
