#pragma once

// The device nodes' body: the choice of one device data point and the last
// value read from it or written to it. Reads and writes go through the
// device agent and block until the device manager answers.

#include <QWidget>

class QLabel;
class QPushButton;

class CWidgetDevData : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetDevData(bool bShowSelfData, QWidget *pParent = nullptr);

    quint32 GetDeviceID() const { return m_nDeviceID; }
    quint32 GetDataID() const { return m_nDataID; }
    // Takes the pair when the device and the data point still exist, else
    // clears the choice (both ids 0).
    void SetDevData(quint32 nDeviceID, quint32 nDataID);
    // The point's current value text, shown too; empty without a point.
    QString ReadValue();
    // Shows the written value, or the device's error text.
    void WriteValue(const QString &strValue);

    QPushButton *DeviceButton() const { return m_pDeviceButton; }
    QPushButton *DataButton() const { return m_pDataButton; }
    QLabel *ValueLabel() const { return m_pValueLabel; }

public slots:
    void slDevDataSel();

private:
    void BuildUI();
    bool HasPoint() const { return m_nDeviceID != 0 && m_nDataID != 0; }

    QPushButton *m_pDeviceButton = nullptr;
    QPushButton *m_pDataButton = nullptr;
    QLabel *m_pValueLabel = nullptr;
    quint32 m_nDeviceID = 0;
    quint32 m_nDataID = 0;
    bool m_bShowSelfData = false;
};
