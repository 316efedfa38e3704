#pragma once

// Edits the settings of one channel, serial or network, one parameter per
// table row. OK validates, stores the record and asks the port manager to
// restart the channel with it.

#include "model/portparastore.h"

#include <QDialog>
#include <QString>

class CKvTableWidget;
class QComboBox;
class QPushButton;
class QTableWidgetItem;

class CDlgLinkParaSet : public QDialog
{
    Q_OBJECT

public:
    CDlgLinkParaSet(quint16 nKind, const QString &strName, QWidget *pParent = nullptr);

    CKvTableWidget *Table() const { return m_pTable; }
    QComboBox *RowCombo(int nRow) const;
    QPushButton *OkButton() const { return m_pOkBtn; }

signals:
    void siLinkParaChanged(const QString &strCOMName);

public slots:
    void slCBSerialTransModeParaChange(int nAny);
    void slCBNetTransModeParaChange(int nAny);
    void slCBNetLinkModeParaChange(int nAny);
    void slSavePara();
    void slParaCellDoubleClicked(int nRow, int nColumn);
    void slParaCellChanged(int nRow, int nColumn);

private:
    void BuildComRows();
    void BuildNetRows();
    QString SaveComPara();
    QString SaveNetPara();
    void ShowLinkInfo();

    void SetLabelRow(int nRow, const QString &strLabel);
    QTableWidgetItem *SetTextRow(int nRow, const QString &strLabel, const QString &strValue, bool bEditable);
    QTableWidgetItem *SetNumberRow(int nRow, const QString &strLabel, const QVariant &objValue);
    QComboBox *SetComboRow(int nRow, const QString &strLabel, const QStringList &objTexts, int nIndex);
    QString CellText(int nRow) const;
    int ComboIndex(int nRow) const;

    quint16 m_nKind = 0;
    QString m_strName;
    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    // The stored key; the cell shows a mask until the user types a new one.
    QString m_strSessionKey;
    QString m_strSessionKeyp;
};
