#pragma once

// Chooses the columns of a table to print, each with its print width.

#include <QDialog>
#include <QList>
#include <QString>

class CKvTableWidget;

struct PRINT_COLUMN_S
{
    QString strKey;
    QString strTitle;
    int nWidth = 100;
    bool bPrint = false;
};

class CDlgPrintfDataSel : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_PRINT_WIDTH = 100;
    static constexpr int MAX_PRINT_WIDTH = 1000;

    CDlgPrintfDataSel(const QString &strTitle, const QList<PRINT_COLUMN_S> &objColumns,
                      QWidget *pParent = nullptr);

    void SetPrintColumns(const QList<PRINT_COLUMN_S> &objColumns);
    // A width outside 1..1000, or no number, comes back as 100.
    void GetPrintColumns(QList<PRINT_COLUMN_S> &objColumns) const;

    CKvTableWidget *Table() const { return m_pTable; }

private:
    void BuildUI();

    CKvTableWidget *m_pTable = nullptr;
};
