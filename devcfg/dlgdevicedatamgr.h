#pragma once

// Page 0 of the main window: the data-point table of the device chosen in
// the device list. One table per device kind, made on first need and kept
// for the life of the page; the one that fits the device shows, the others
// hide. Live values go to the table on show while DataUpdateFlag is on, and
// are kept, every device's, for the rows of a table built later.

#include "comm/runtimerecords.h"
#include "devcfg/shownvaluecache.h"

#include <QList>
#include <QWidget>

class CDlgDeviceDataBase;
class QVBoxLayout;

class CDlgDeviceDataMgr : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgDeviceDataMgr(QWidget *pParent = nullptr);
    ~CDlgDeviceDataMgr() override;

    CDlgDeviceDataBase *CurrentTable() const { return m_pCurrWidget; }
    const QList<CDlgDeviceDataBase *> &Tables() const { return m_objWidgets; }

public slots:
    void slCurrActvDeviceChanged(quint32 nDeviceID);
    void slRefreshDeviceData(quint32 nDeviceID, QList<KV_REAL_DATA_S> objDatas);
    // Points a learning slave made: rows when its table shows, and once a
    // notice that it holds as many as it may learn.
    void slDataCfgsLearnt(quint32 nDeviceID, QList<quint32> lstDataIDs, bool bFull);
    void slUserChanged();

private:
    CDlgDeviceDataBase *CreateTable(quint32 nTypeMask);

    // Every device's reports as they came, for the tables built later.
    CShownValueCache m_objShownValues;
    QList<CDlgDeviceDataBase *> m_objWidgets;
    CDlgDeviceDataBase *m_pCurrWidget = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
};
