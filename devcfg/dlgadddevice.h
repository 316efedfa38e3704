#pragma once

// Creates devices: Modbus masters or simulated slaves for a range of units
// on one channel, or one host device by name. The store checks and writes
// the records; the caller reads the new IDs after OK and starts the devices.

#include <QDialog>
#include <QList>

class CKvTableWidget;
class CPubComboBox;
class QComboBox;

class CDlgAddDevice : public QDialog
{
    Q_OBJECT

public:
    enum ROW_EN { ROW_TYPE = 0, ROW_CHANNEL, ROW_START_UNIT, ROW_END_UNIT, ROW_NAME, ROW_NUM };
    static constexpr int VALUE_COLUMN = 1;

    // strPortName presets the channel; empty presets none.
    explicit CDlgAddDevice(const QString &strPortName, QWidget *pParent = nullptr);
    ~CDlgAddDevice() override;

    const QList<quint32> &GetNewDeviceIDs() const { return m_lstNewIDs; }

    CKvTableWidget *Table() const { return m_pTable; }
    QComboBox *ChannelBox() const { return m_pChannelBox; }
    CPubComboBox *TypeBox() const { return m_pTypeBox; }

public slots:
    void slAddDevice();
    void slDeviceTblcellChanged(int nRow, int nColumn);
    void slDevTypeChanged();

private:
    void BuildUI();
    void FillRows(const QString &strPortName);
    int CellInt(int nRow) const;
    void SetCellInt(int nRow, int nValue);

    CKvTableWidget *m_pTable = nullptr;
    QComboBox *m_pChannelBox = nullptr;
    CPubComboBox *m_pTypeBox = nullptr;
    QList<quint32> m_lstNewIDs;
};
