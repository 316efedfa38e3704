#pragma once

// Counts every frame event per channel and per device while counting is
// on, shows the counts with a loss rate, and feeds the lost count of chosen
// rows to the real-time curves every 5 s. The curve window lives in a
// higher layer: it hears this window through the legend and data signals.

#include "comm/runtimerecords.h"
#include "mainwin/linkcount.h"

#include <QMap>
#include <QString>
#include <QWidget>

class CKvTableWidget;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTimer;

class CDlgLinkCount : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CURVE_PERIOD_MS = 5000;

    explicit CDlgLinkCount(QWidget *pParent = nullptr);

    // Wide enough for every column of the table: the window opens so.
    QSize sizeHint() const override;
    ~CDlgLinkCount() override;

    CKvTableWidget *Table() const { return m_pTable; }
    QPushButton *StartButton() const { return m_pStartBtn; }
    QComboBox *ViewSelector() const { return m_pViewCombo; }
    QCheckBox *AutoRefreshBox() const { return m_pAutoRefresh; }
    const QMap<QString, LINK_COUNT_S> &ChannelCounts() const { return m_mapChannelCount; }
    const QMap<quint32, LINK_COUNT_S> &DeviceCounts() const { return m_mapDeviceCount; }

signals:
    // Requests to the real-time curve window: a curve and its legend row
    // on the first panel's first axis, its removal, one sample, showing it.
    void siAddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName, const QString &strUnit,
                     int nAxis);
    void siDelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName);
    void siAddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime,
                        double fValue);
    void siShowCurve();

public slots:
    void slBngrCount();
    // A frame of a connection of a TCP server channel (strLinkName) counts
    // for the channel and, in a row of its own, for the connection.
    void slRecordLinkData(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
                          const QByteArray &objLinkData, const QString &strLinkName = QString());
    // A connection a channel refused, replaced or closed for time counts
    // for the channel.
    void slRecordLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName);
    void slResetCount();
    void slViewTypeChanged(int nIndex);
    void slShowCurve();
    void slRefreshCurveData();
    void slTblCellCilicked(int nRows, int nColumns);

protected:
    virtual void BuildUI();

private:
    bool IsDeviceView() const;
    void AddCountRow(quint32 nID, const QString &strName, const LINK_COUNT_S &stCount);
    void FillCountRow(int nRow, const LINK_COUNT_S &stCount);
    void UpdateChannelRow(const QString &strName, const LINK_COUNT_S &stCount);
    void UpdateDeviceRow(quint32 nDeviceID, const LINK_COUNT_S &stCount);
    LINK_COUNT_S &FindOrAddDeviceCount(quint32 nDeviceID);
    LINK_COUNT_S &FindOrAddChannelCount(const QString &strName);
    // The entry a row shows: by its ID in the device view, by its name else.
    LINK_COUNT_S *RowEntry(int nRow);
    // The name a row counts under: a channel's, or a connection's as
    // "channel(address:port)", which the row shows as its address alone.
    QString RowName(int nRow) const;
    void ClearTable();
    // The columns of connections refused, replaced and timed out.
    void ShowConnectionColumns(bool bShow);

    QMap<quint32, LINK_COUNT_S> m_mapDeviceCount;
    QMap<QString, LINK_COUNT_S> m_mapChannelCount;
    QPushButton *m_pStartBtn = nullptr;
    QComboBox *m_pViewCombo = nullptr;
    QPushButton *m_pResetBtn = nullptr;
    QPushButton *m_pCurveBtn = nullptr;
    QCheckBox *m_pAutoRefresh = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    QTimer *m_pCurveTimer = nullptr;
    QMetaObject::Connection m_objRecvConn;
    QMetaObject::Connection m_objEventConn;
    // When Start was pressed (ms since the epoch): frames from before, which
    // the frame relay may still hand over, are not counted.
    qint64 m_nStartMs = 0;
};
