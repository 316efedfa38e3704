#pragma once

// Asks how many data points to add, in which register block and from which
// start address. The address is typed in the device's notation, decimal or
// hexadecimal with a trailing "H"; the address handed in says which. The
// caller reads the answers after OK and builds the points itself.

#include <QDialog>
#include <QString>

class CKvTableWidget;
class CPubComboBox;

class CDlgAddDevData : public QDialog
{
    Q_OBJECT

public:
    CDlgAddDevData(quint16 nBlock, const QString &strStartAddr, QWidget *pParent = nullptr);

    // Row 0 as a decimal number; 0 when it is none.
    quint16 GetCount() const;
    quint16 GetBlock() const;
    // Row 2 as typed; the caller converts it.
    QString GetStartAddrText() const;

    CKvTableWidget *Table() const { return m_pTable; }
    CPubComboBox *BlockBox() const { return m_pBlockBox; }

public slots:
    // OK: a count from 1 to 10000 and a start address from 0 to 65535 are
    // accepted; anything else is refused with a toast and the dialog stays.
    void slCheckValue();
    void slInputTblcellChanged(int nRow, int nColumn);

private:
    void BuildUI(quint16 nBlock);

    QString m_strStartAddr;
    CKvTableWidget *m_pTable = nullptr;
    CPubComboBox *m_pBlockBox = nullptr;
};
