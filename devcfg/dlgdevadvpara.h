#pragma once

// Edits the advanced Modbus parameters of one device record and picks
// further devices to take the same ones. Stores nothing itself: the caller
// reads the record and the picked devices after OK.

#include "model/configrecords.h"

#include <QDialog>
#include <QList>

class CKvTableWidget;
class QPushButton;

class CDlgDevAdvPara : public QDialog
{
    Q_OBJECT

public:
    CDlgDevAdvPara(const QString &strTitle, quint32 nDeviceID, int nDeviceType, const DEVICE_PARA_S *pDevice,
                   QWidget *pParent = nullptr);

    void GetAdvPara(DEVICE_PARA_S &stDevice) const;
    QList<quint32> GetSynDeviceIDs() const { return m_objSynDeviceIDs; }

    CKvTableWidget *Table() const { return m_pTable; }
    QPushButton *SynButton() const { return m_pSynBtn; }

public slots:
    void slSynDevice();

private:
    void BuildUI();
    void ShowAdvPara(const DEVICE_PARA_S &stDevice);
    void SetLabel(int nRow, const QString &strText);
    void SetNumber(int nRow, qint64 nValue);
    void SetChoice(int nRow, int nEnumKind, quint16 nValue);
    QString NumberText(int nRow) const;
    quint16 ChoiceValue(int nRow) const;

    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pSynBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QList<quint32> m_objSynDeviceIDs;
    int m_nDeviceType = 0;
    quint32 m_nDeviceID = 0;
};
