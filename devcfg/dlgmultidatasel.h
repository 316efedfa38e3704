#pragma once

// The dialog through which the application picks data points of devices:
// a channel box narrows the device list, a group box and a name search the
// chosen device's data points, and ticks build one selection across devices
// up to a maximum count. Devices with ticked points are shown in bold.

#include "comm/runtimerecords.h"
#include "devcfg/dataselection.h"
#include "model/devicestore.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVector>

class CKvTableWidget;
class CSearchBox;
class QComboBox;
class QLabel;

class CDlgMultiDataSel : public QDialog
{
    Q_OBJECT

public:
    // nDevTypeMask: device types offered (1 master, 2 slave, 4 host, ORed).
    CDlgMultiDataSel(int nDevTypeMask, int nMaxCount, const QList<SEL_DEV_DATA_S> &lstSelItems,
                     bool bHisDataOnly, QWidget *pParent = nullptr);
    CDlgMultiDataSel(int nDevTypeMask, int nMaxCount, const QList<KV_DEV_DATA_S> &lstSelDatas,
                     bool bHisDataOnly, QWidget *pParent = nullptr);
    ~CDlgMultiDataSel() override;

    // Offers the devices' own self data points too.
    void SetShowSelfData(bool bShow);

    void GetSelItems(QList<SEL_DEV_DATA_S> &lstItems) const;
    void GetSelDevDatas(QList<KV_DEV_DATA_S> &lstDatas) const;

    quint32 CurrentDeviceID() const { return m_nCurrDeviceID; }
    CKvTableWidget *DeviceTable() const { return m_pDeviceTable; }
    CKvTableWidget *DataTable() const { return m_pDataTable; }
    QComboBox *ChannelBox() const { return m_pChannelBox; }
    QComboBox *GroupBox() const { return m_pGroupBox; }
    CSearchBox *SearchBox() const { return m_pSearchBox; }

protected slots:
    void slDeviceChanged(int nRow, int nColumn);
    void slDataSelChanged(int nRow, int nColumn);
    void slDataGroupChanged();
    void slDataChannlChanged();

private:
    void BuildUI(int nDevTypeMask, int nMaxCount, const QList<SEL_DEV_DATA_S> &lstGiven);
    void KeepExistingPoints(const QList<SEL_DEV_DATA_S> &lstGiven);
    void ShowDevices(int nDevTypeMask);
    void ShowDeviceData(quint32 nDeviceID);
    void HighlightDevice(quint32 nDeviceID);
    void FillGroupCombo(quint32 nDeviceID);
    void SwitchDevice(quint32 nDeviceID);
    void SetDeviceBold(quint32 nDeviceID, bool bBold);
    void AddDataRow(quint32 nDataID, const QString &strName);
    void FitDataNameColumn();
    void ShowRefusal();

    CDataSelection m_objSelection;
    QList<PORT_INFO_PAIR> m_objChannels;
    quint32 m_nCurrDeviceID = 0;
    bool m_bHisDataOnly = false;
    bool m_bShowSelfData = false;
    // One refusal notice per burst of ticks (a whole-column tick is one).
    bool m_bRefusalShown = false;

    QComboBox *m_pChannelBox = nullptr;
    QComboBox *m_pGroupBox = nullptr;
    CSearchBox *m_pSearchBox = nullptr;
    QLabel *m_pMaxLabel = nullptr;
    CKvTableWidget *m_pDeviceTable = nullptr;
    CKvTableWidget *m_pDataTable = nullptr;

    // Device ID of each device row, and the row of each device.
    QVector<quint32> m_objRowDevices;
    QHash<quint32, int> m_hashDeviceRows;
    // Data ID of each data row, the first row of each data ID, and how many
    // rows of the shown device are ticked.
    QVector<quint32> m_objRowDatas;
    QHash<quint32, int> m_hashDataRows;
    int m_nTickedRows = 0;
};
