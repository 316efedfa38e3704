#pragma once

// Edits the enumeration of a data point: one row per value and name. Add
// appends the next value after the last row's; Remove drops the ticked
// rows; OK accepts only a non-empty list without empty cells and without
// repeated values or names. The tick boxes only mark rows for removal.

#include "app/enumitem.h"
#include "devcfg/listeditrules.h"

#include <QDialog>
#include <QList>

class CKvTableWidget;

class CDlgEnumCfg : public QDialog
{
    Q_OBJECT

public:
    CDlgEnumCfg(const QString &strTitle, const QList<DATA_ENUM_ITEM_S> &lstItems, QWidget *pParent = nullptr);

    // One entry per row, in row order.
    void GetEnumItems(QList<DATA_ENUM_ITEM_S> &lstItems) const;
    CKvTableWidget *Table() const { return m_pTable; }

public slots:
    void slNewName();
    void slDelName();
    void slConfirm();

private:
    void BuildUI(const QString &strTitle);
    void SetEnumItems(const QList<DATA_ENUM_ITEM_S> &lstItems);
    void AddEnumRow(qint32 nValue, const QString &strName);
    QList<ENUM_ROW_S> ReadRows() const;

    CKvTableWidget *m_pTable = nullptr;
};
