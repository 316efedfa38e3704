#pragma once

// Edits a list of names (alarm types and the like): one row per name, typed
// in place. Add appends an empty row, Remove drops the ticked rows, OK
// accepts only a list without empty or repeated names. Names are kept as
// typed: no trimming, case counts. The tick boxes only mark rows for removal.

#include <QDialog>
#include <QStringList>

class CKvTableWidget;

class CDlgNamesCfg : public QDialog
{
    Q_OBJECT

public:
    CDlgNamesCfg(const QString &strTitle, const QStringList &lstNames, QWidget *pParent = nullptr);

    // The texts of the rows in row order.
    void GetNames(QStringList &lstNames) const;
    CKvTableWidget *Table() const { return m_pTable; }

public slots:
    void slNewName();
    void slDelName();
    void slConfirm();

private:
    void BuildUI(const QString &strTitle);
    void AddNameRow(const QString &strName);

    CKvTableWidget *m_pTable = nullptr;
};
