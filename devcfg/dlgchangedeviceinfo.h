#pragma once

// Changes a device's key parameters: name, channels, unit, and for a
// simulated slave its bind mode and bound master. Nothing reaches the store
// before OK; the store has the last word and its refusals keep the dialog open.

#include "model/configrecords.h"

#include <QDialog>
#include <QStringList>

class CKvTableWidget;
class QPushButton;

class CDlgChangeDeviceInfo : public QDialog
{
    Q_OBJECT

public:
    enum ROW_EN { ROW_NAME = 0, ROW_CHANNEL, ROW_UNIT, ROW_BIND_MODE, ROW_BIND_DEVICE, ROW_NUM };
    static constexpr int VALUE_COLUMN = 1;

    CDlgChangeDeviceInfo(quint32 nDeviceID, const DEVICE_PARA_S &stDevice, QWidget *pParent = nullptr);
    ~CDlgChangeDeviceInfo() override;

    CKvTableWidget *Table() const { return m_pTable; }
    QPushButton *OkButton() const { return m_pOkBtn; }

public slots:
    void slChanging();
    void slDeviceTblcellDoubleClicked(int nRow, int nColumn);

private:
    void BuildUI();
    void FillRows();
    void ShowChannels();

    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    DEVICE_PARA_S m_stDevice;
    QStringList m_lstPorts;
    quint16 m_nBindMode = 0;
    quint32 m_nBindDeviceID = 0;
    quint32 m_nDeviceID = 0;
};
