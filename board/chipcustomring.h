#pragma once

// A ring on the board with one segment per bound point (up to ten), each
// named after its point and sized by its last value.

#include "board/chipdata.h"
#include "widgets/customring.h"

#include <QList>

class CChipCustomRing : public CustomRing, public CChipData
{
    Q_OBJECT

public:
    struct RING_ENTRY_S
    {
        quint32 nDeviceID = 0;
        quint32 nDataID = 0;
        double fValue = 0;
    };

    explicit CChipCustomRing(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
    const QList<RING_ENTRY_S> &GetEntries() const { return m_lstEntries; }

private:
    static constexpr int CHIP_TYPE_RING = 27;

    // Gives the ring what a parameter says, without keeping it in the chip's list.
    void ApplyPara(const QString &strKey, const QString &strValue);
    void UpdatePieData();

    QList<RING_ENTRY_S> m_lstEntries;
};
