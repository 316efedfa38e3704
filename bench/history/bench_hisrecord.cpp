// One history tick at scale: 500 host devices of 50 recorded points each,
// the device runtime in its thread answering the state query of every
// device. Prints the time per tick and rows per second, the longest time
// the tick holds the core-services thread in one go (other timers, MQTT,
// wait that long), and beside them the same rows written one by one with a
// later time update and no transaction, as a reference. Prints figures only.
//
// Usage: bench_hisrecord [devices, default 500] [points, default 50] [ticks, default 20]

#include "app/clock.h"
#include "app/syspara.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "services/corefunc.h"
#include "services/hisdatanames.h"
#include "services/hisdatarules.h"
#include "services/hisrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QDateTime g_objNow;

QDateTime BenchNow()
{
    return g_objNow;
}

QList<quint32> BuildProject(int nDevices, int nPoints)
{
    QList<quint32> lstDevices;
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    for (int d = 0; d < nDevices; ++d) {
        quint32 nID = 0;
        AddHostDeviceCfg(QStringLiteral("Host %1").arg(d), nID);
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int i = 0; i < nPoints; ++i) {
            DEVICE_DATA_PARA_S stData;
            SetDataCfgDefaults(stData);
            stData.Name = QStringLiteral("P%1").arg(i);
            lstData.append(stData);
        }
        InsertDeviceDataCfgs(nID, lstData, 0);
        for (int i = 1; i <= nPoints; ++i) {
            AddHisDataCfg(nID, quint32(i));
            pValues->SetValue(nID, quint32(i), QString::number(double(i) * 1.25 + d));
        }
        lstDevices.append(nID);
    }
    return lstDevices;
}

// Counts the queued calls the history recorder makes to itself: a tick
// written in parts goes on that way.
class QueuedCalls : public QObject
{
public:
    int nCount = 0;
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::MetaCall)
            ++nCount;
        return QObject::eventFilter(pObject, pEvent);
    }
};

// One tick to its end: the total time, and the longest part in one go.
void RunTick(CCoreFunc *pCore, QObject *pRecorder, QueuedCalls &objCalls, double &fTotalMs, double &fLongestMs)
{
    QElapsedTimer objTimer;
    objTimer.start();
    pCore->slHisDataSaveTimer();
    fLongestMs = double(objTimer.nsecsElapsed()) / 1e6;
    fTotalMs = fLongestMs;
    for (;;) {
        const int nBefore = objCalls.nCount;
        objTimer.restart();
        QCoreApplication::sendPostedEvents(pRecorder, QEvent::MetaCall);
        if (objCalls.nCount == nBefore)
            break;
        const double fPart = double(objTimer.nsecsElapsed()) / 1e6;
        fTotalMs += fPart;
        fLongestMs = std::max(fLongestMs, fPart);
    }
}

double Median(std::vector<double> vecMs)
{
    std::sort(vecMs.begin(), vecMs.end());
    return vecMs[vecMs.size() / 2];
}

// The reference: each device's row inserted, then its time set by an update
// on the largest row number, each statement committed on its own.
double ReferenceTickMs(const QString &strFile, const QList<quint32> &lstDevices, int nPoints)
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("BENCH_REF"));
    objDb.setDatabaseName(strFile);
    objDb.open();
    objDb.transaction();
    QList<quint32> lstIDs;
    for (int i = 1; i <= nPoints; ++i)
        lstIDs.append(quint32(i));
    QSqlQuery objQuery(objDb);
    for (quint32 nDeviceID : lstDevices)
        objQuery.exec(HisCreateTableSql(nDeviceID, lstIDs));
    objDb.commit();
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    QElapsedTimer objTimer;
    objTimer.start();
    for (quint32 nDeviceID : lstDevices) {
        GetDeviceState(nDeviceID);
        DTL_DATA_VALUE objValues;
        pValues->GetDeviceValues(nDeviceID, objValues);
        const QStringList lstValues = HisRowValues(lstIDs, objValues);
        QString strColumns;
        QString strMarks;
        for (quint32 nDataID : lstIDs) {
            strColumns += (strColumns.isEmpty() ? QString() : QStringLiteral(",")) + GetHisDataColName(nDataID);
            strMarks += strMarks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        }
        objQuery.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                             .arg(GetHisDataTblName(nDeviceID), strColumns, strMarks));
        for (const QString &strValue : lstValues)
            objQuery.addBindValue(strValue);
        objQuery.exec();
        objQuery.exec(QStringLiteral("UPDATE %1 SET dtime='%2' WHERE id = (SELECT MAX(rowid) FROM %1)")
                          .arg(GetHisDataTblName(nDeviceID), HisRowTimeText(g_objNow)));
    }
    return double(objTimer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    const int nDevices = argc > 1 ? qMax(1, atoi(argv[1])) : 500;
    const int nPoints = argc > 2 ? qMax(1, atoi(argv[2])) : 50;
    const int nTicks = argc > 3 ? qMax(1, atoi(argv[3])) : 20;
    QTemporaryDir objDir;
    QDir().mkpath(objDir.path() + QStringLiteral("/db_file"));
    g_stSysPara.DataPath.Set(objDir.path());
    g_objNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
    SetClockSource(&BenchNow);
    RegisterRuntimeMetaTypes();

    const QList<quint32> lstDevices = BuildProject(nDevices, nPoints);
    CDeviceMgrThread objRuntime;
    objRuntime.start();
    while (!objRuntime.bStarted)
        QThread::msleep(1);
    CDeviceAgent::GetInstance();

    QElapsedTimer objTimer;
    objTimer.start();
    for (quint32 nDeviceID : lstDevices)
        GetDeviceState(nDeviceID);
    const double fStatesMs = double(objTimer.nsecsElapsed()) / 1e6;

    CCoreFunc *pCore = CCoreFunc::GetInstance();
    pCore->Init();
    CHisRecorder *pRecorder = pCore->findChild<CHisRecorder *>();
    QueuedCalls objCalls;
    pRecorder->installEventFilter(&objCalls);
    double fFirstMs = 0;
    double fLongestMs = 0;
    RunTick(pCore, pRecorder, objCalls, fFirstMs, fLongestMs);
    std::vector<double> vecMs;
    std::vector<double> vecLongestMs;
    for (int i = 0; i < nTicks; ++i) {
        g_objNow = g_objNow.addSecs(10);
        double fMs = 0;
        RunTick(pCore, pRecorder, objCalls, fMs, fLongestMs);
        vecMs.push_back(fMs);
        vecLongestMs.push_back(fLongestMs);
    }
    const double fTickMs = Median(vecMs);
    // One reference tick: it costs a disk sync per statement.
    const double fRefMs = ReferenceTickMs(objDir.path() + QStringLiteral("/db_file/reference.db"), lstDevices,
                                          nPoints);
    QSqlDatabase::removeDatabase(QStringLiteral("BENCH_REF"));

    std::printf("history tick: %d devices x %d points, runtime thread answering every state query\n", nDevices,
                nPoints);
    std::printf("  state queries alone: %.2f ms for %d devices (%.1f us each)\n", fStatesMs, nDevices,
                fStatesMs * 1000.0 / nDevices);
    std::printf("  first tick (opens the day file, creates the tables): %.2f ms\n", fFirstMs);
    std::printf("  per tick: median %.2f ms, min %.2f ms, max %.2f ms over %d ticks\n", fTickMs,
                *std::min_element(vecMs.begin(), vecMs.end()), *std::max_element(vecMs.begin(), vecMs.end()),
                nTicks);
    std::printf("  longest part in one go (what other timers wait): median %.2f ms, max %.2f ms\n",
                Median(vecLongestMs), *std::max_element(vecLongestMs.begin(), vecLongestMs.end()));
    std::printf("  rows per second: %.0f (%.0f values per second)\n", nDevices * 1000.0 / fTickMs,
                double(nDevices) * nPoints * 1000.0 / fTickMs);
    std::printf("  reference, row by row with a time update, no transaction: %.2f ms per tick, ratio %.1f\n", fRefMs,
                fRefMs / fTickMs);

    CCoreFunc::DeleteInstance();
    SetClockSource(nullptr);
    objRuntime.quit();
    objRuntime.wait(5000);
    return 0;
}
