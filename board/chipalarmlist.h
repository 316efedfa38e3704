#pragma once

// The alarms still waiting for confirmation, one row each ("time",
// "name(ID)"), coloured by level; refilled whenever the alarm table changes.

#include "board/chipdata.h"

#include <QColor>
#include <QTableWidget>

class CChipAlarmList : public QTableWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipAlarmList(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool IsRefreshDue(bool bVisible) override;

    // The background of a row stored with that level text; invalid for none.
    QColor LevelColor(const QString &strLevel) const;

public slots:
    void slAlarmsListUpdate();

private:
    QColor m_objTextColor{QColor::fromRgba(0xFF000000)};
    QColor m_objMajorColor{QColor::fromRgba(0xFFFF4500)};
    QColor m_objMinorColor{QColor::fromRgba(0xFFFF8C00)};
    QColor m_objTipColor{QColor::fromRgba(0xFFF4A460)};
};
