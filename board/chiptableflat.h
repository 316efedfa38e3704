#pragma once

// A read-only table of the bound data points: name, live value, unit and range,
// one row per binding in binding order.

#include "board/chipdata.h"

class CChipTableFitter;

#include <QColor>
#include <QHash>
#include <QTableWidget>

class CChipTableFlat : public QTableWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipTableFlat(QWidget *pParent = nullptr);

    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

private:
    QTableWidgetItem *newItem(const QString &strText, const QColor &objColor) const;
    void restyle();

    QColor m_objNameColor = QColor(Qt::black);
    QColor m_objValueColor = QColor(Qt::black);
    QString m_strGridColor = "#FFD0D0D0";
    QString m_strBackColor = "#FFFFFFFF";
    CChipTableFitter *m_pFitter = nullptr;
    // The first row of each bound point: a report of thousands of items
    // costs one look-up per item, not a pass over up to 1,000 rows.
    QHash<quint64, int> m_hashFirstRow;
};
