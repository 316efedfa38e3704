#pragma once

// A pipe along points the user drags on the board; its dashes flow while
// the first bound point meets the trigger. The points are kept in the chip
// record as the text of the "pinfo" parameter.

#include "board/chipdata.h"
#include "widgets/kvpathrenderer.h"

#include <QPointF>
#include <QVector>

class CChipFlowPath : public CKvPathRenderer, public CChipData
{
    Q_OBJECT

public:
    explicit CChipFlowPath(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool NeedMoveLabel() override;
    void SetLock(bool bLock) override;
    void SetEditMode(bool bIsEdit) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    quint32 GetTriggerMode() const { return m_nTriggerMode; }
    double GetTriggerThreshold() const { return m_fTriggerThreshold; }

    // Whole-pixel points of a "x y," list; parts that are not two pieces are skipped.
    static QVector<QPointF> ParsePointText(const QString &strText);
    static QString FormatPointText(const QVector<QPointF> &vecPoints);
    // Equal (mode 0) flows within 0.000001 of the threshold, any other mode above it.
    static bool IsTriggerMet(quint32 nMode, double fThreshold, double fValue);

protected:
    void OnPointsChanged() override;

private:
    quint32 m_nTriggerMode = 0;
    double m_fTriggerThreshold = 0;
    bool m_bLocked = false;
};
