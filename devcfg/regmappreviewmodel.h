#pragma once

// The lines of a register map's import plan as the preview table lists
// them: refused lines first, then the lines whose points overlap others,
// then the rest, each group in file order; refused lines on a red ground,
// overlapping ones on an orange one. A model rather than items, so a map
// of ten thousand lines shows at once.

#include "devcfg/regmapimport.h"

#include <QAbstractTableModel>
#include <QVector>

class CRegMapPreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum COLUMN_EN { COL_LINE = 0, COL_RESULT, COL_NAME, COL_AREA, COL_ADDRESS, COL_TYPE, COL_REASON, COL_NUM };

    explicit CRegMapPreviewModel(QObject *pParent = nullptr);

    // Shows the plan's lines; addresses as the device's table shows them.
    void SetPlan(const REGMAP_PLAN_S &stPlan, quint16 nAddrUIMode);
    // The plan line a row shows.
    const REGMAP_LINE_S &LineAt(int nRow) const;

    int rowCount(const QModelIndex &objParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &objParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &objIndex, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation enOrientation, int nRole = Qt::DisplayRole) const override;

private:
    QString CellText(const REGMAP_LINE_S &stLine, int nColumn) const;

    QList<REGMAP_LINE_S> m_lstLines;
    QVector<int> m_vecOrder;        // row -> index into m_lstLines
    quint16 m_nAddrUIMode = 0;
};
