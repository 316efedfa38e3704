#pragma once

// The history recorder: the day's database opened (or switched at midnight)
// on first use with its tables brought in line with the history selection,
// and one row per well-answering device every history interval. Lives in
// the core-services thread.

#include "model/selectionstore.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

class CSleepingTick;
class QDate;

class CHisRecorder : public QObject
{
    Q_OBJECT

public:
    explicit CHisRecorder(QObject *pParent);
    ~CHisRecorder() override;

    // Takes the interval from the settings and starts the tick.
    void Init();

    // Whether the run of failures announced by siHisStoreFailed goes on,
    // and the file it named.
    bool IsStoreFailing() const { return m_bHisDbFailing; }
    QString FailingFile() const { return m_strHisFailFile; }

signals:
    // Once per run of failures: history rows cannot be written and are lost.
    // strInfo names the day's database file.
    void siHisStoreFailed(QString strInfo);

public slots:
    void slHisDataSaveIntvl(quint32 nTime);
    void slHisDataSaveTimer();
    // The data column names of the device's table in today's file.
    void slGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields);

private:
    // Runs a history tick; whether a next one is needed.
    bool HisTick();
    bool OpenHisDb(const QDate &objToday);
    void SyncHisTables(quint32 nDeviceID, const QStringList &lstTables);
    void SyncHisTableColumns(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
    void DropStaleHisTables();
    void DropHisTable(quint32 nDeviceID);
    void AddTableColumn(quint32 nDeviceID, const QString &strName, const QString &strType);
    void DropTableColumn(quint32 nDeviceID, const QString &strName);
    bool RunHisColumnFix(const QString &strSql);
    QStringList GetHisTableColumns(quint32 nDeviceID);
    // The data IDs of a device's table in the open file, read once a file.
    QList<quint32> HisTableDataIDsOf(quint32 nDeviceID);
    // Of those, the ones the selection records now.
    QList<quint32> HisRecordedDataIDsOf(quint32 nDeviceID);
    // A selection changed during the day: tables and columns for what was
    // added (none dropped, today's rows stay readable), and rows from now on
    // only for what is selected.
    void FollowHisSelection(const HIS_DATA_SEL_MAP &mapSelection);
    // The next devices of the running tick: their rows in one transaction,
    // then the rest after the events that wait (the MQTT and alarm ticks).
    void WriteHisSlice();
    bool WriteHisRow(quint32 nDeviceID, const QList<quint32> &lstDataIDs, const QStringList &lstValues,
                     const QString &strTime, QString &strError);
    bool NoteHisDbResult(bool bOk, const QString &strWhat, const QString &strFile);

    QSqlDatabase m_objHisDb;
    quint32 m_nHisDataSaveIntvl = 10;
    // The tick sleeps while nothing is selected for recording.
    CSleepingTick *m_pHisTick = nullptr;
    QString m_strOpenDay;
    // The history tick being written, a slice of devices at a time.
    struct HIS_TICK_S
    {
        bool bRunning = false;
        QString strDay;
        QString strTime;
        QList<quint32> lstDevices;
        int nNext = 0;
    };
    HIS_TICK_S m_stHisTick;
    // Of the open file: data columns and prepared inserts by device, and
    // the history selection its tables follow.
    QHash<quint32, QList<quint32>> m_hashHisDataIDs;
    QHash<quint32, QSqlQuery> m_hashHisInserts;
    HIS_DATA_SEL_MAP m_mapHisSelection;
    bool m_bHisDbFailing = false;
    QString m_strHisFailFile;
};
