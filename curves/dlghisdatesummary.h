#pragma once

// The data overview of the history page: for every data column of the day
// and window shown, its maximum, minimum and average, read-only.

#include <QDialog>
#include <QList>
#include <QStringList>

class CKvTableWidget;

class CDlgHisDateSummary : public QDialog
{
    Q_OBJECT

public:
    // Each record: {column name, display name, maximum, minimum, average}.
    explicit CDlgHisDateSummary(const QList<QStringList> &lstColumns, QWidget *pParent = nullptr);

    CKvTableWidget *Table() const { return m_pTable; }

private:
    void BuildUI();
    void FillTable(const QList<QStringList> &lstColumns);

    CKvTableWidget *m_pTable = nullptr;
};
