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
class QShowEvent;
class QTableWidgetItem;

class CDlgLinkParaSet : public QDialog
{
    Q_OBJECT

public:
    CDlgLinkParaSet(quint16 nKind, const QString &strName, QWidget *pParent = nullptr);

    CKvTableWidget *Table() const { return m_pTable; }
    QComboBox *RowCombo(int nRow) const;
    QPushButton *OkButton() const { return m_pOkBtn; }
    QPushButton *TestCertsButton() const { return m_pTestCertsBtn; }

protected:
    void showEvent(QShowEvent *pEvent) override;

public:
    // The screen height the dialog takes beside its table (title bar, buttons).
    int ScreenReserve() const;

signals:
    void siLinkParaChanged(const QString &strCOMName);

public slots:
    void slCBSerialTransModeParaChange(int nAny);
    void slCBNetTransModeParaChange(int nAny);
    void slCBNetLinkModeParaChange(int nAny);
    void slSavePara();
    void slParaCellDoubleClicked(int nRow, int nColumn);
    void slParaCellChanged(int nRow, int nColumn);
    // "Security: TLS" switched: its rows follow, and a new channel is
    // proposed the port of Modbus/TCP Security.
    void slCBNetTlsParaChange(int nAny);
    // "Make Test Certificates…": made into a folder, then used by the channel.
    void slMakeTestCerts();

private:
    void BuildComRows();
    void BuildNetRows();
    QString SaveComPara();
    QString SaveNetPara();
    void ShowLinkInfo();
    // Shows the TLS rows, and the button that makes test certificates, as
    // the link mode, framing and TLS choice call for.
    void ShowTlsRows();
    // The table as high as its shown rows, so none hides behind a scroll
    // bar, within the screen; the dialog follows.
    void FitTableHeight();
    void PickTlsFile(int nRow);
    void EditTlsRoles();
    void SetTlsFileRow(int nRow, int nMsgID, const QString &strPath);
    QString TlsRolesSummary() const;
    // The TLS fields of the record from the rows; the message to show when
    // they do not make a working setup.
    QString ReadTlsRows(NET_LINK_PARA_S &stPara);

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
    // The same for the password of an encrypted TLS key.
    QString m_strTlsKeyPass;
    QString m_strTlsKeyPassp;
    QString m_strTlsRoles;
    // The channel is not in the store yet.
    bool m_bNewChannel = false;
    QPushButton *m_pTestCertsBtn = nullptr;
    int m_nTableWidth = 0;     // the columns' width, without a scroll bar
};
