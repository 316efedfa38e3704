// One alarm evaluation pass at scale: 1,000 alarms of three conditions each
// over 10,000 data points, with 100,000 rows already in the alarm table.
// The pass must stay far below the 100 ms tick. Then storms: the same alarms
// all watching one point, switched so that every alarm triggers in one pass
// and recovers in the next. Prints figures only.
//
// Usage: bench_alarmpass [alarms, default 1000] [old rows, default 100000]

#include "app/syspara.h"
#include "device/realvaluestore.h"
#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"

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

// Alarm set-up uses both sizes as moduli, so a device index stays within 0 to 9 and a data ID
// within 1 to 1000, whatever the alarm count.
constexpr int DEVICES = 10;
constexpr int POINTS_PER_DEVICE = 1000;

// Returns the device IDs in creation order; main picks devices from the list by index.
QList<quint32> BuildPoints()
{
    QList<quint32> lstDevices;
    for (int d = 0; d < DEVICES; ++d) {
        quint32 nID = 0;
        AddHostDeviceCfg(QStringLiteral("Host %1").arg(d), nID);
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int i = 0; i < POINTS_PER_DEVICE; ++i) {
            DEVICE_DATA_PARA_S stData;
            SetDataCfgDefaults(stData);
            stData.Name = QStringLiteral("P%1").arg(i);
            stData.ShowType = quint16(i % 2 == 0 ? 2 : 0);
            lstData.append(stData);
        }
        InsertDeviceDataCfgs(nID, lstData, 0);
        // Relies on each device numbering its points from 1 in insertion order. Values cycle
        // through 0 to 99: point 98 holds 98, point 99 holds 99 and point 100 holds 0, so only two
        // points in every hundred reach the first alarms' threshold of 98.
        for (int i = 1; i <= POINTS_PER_DEVICE; ++i)
            CRealValueStore::GetInstance()->SetValue(nID, quint32(i), QString::number(i % 100));
        lstDevices.append(nID);
    }
    return lstDevices;
}

// nAlarms must be at least 1, because it is the divisor that spreads the rows over the alarm IDs.
void FillOldRows(const QString &strFile, int nRows, int nAlarms)
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("BENCH_FILL"));
    objDb.setDatabaseName(strFile);
    objDb.open();
    QSqlQuery objQuery(objDb);
    objQuery.exec(QStringLiteral("create table if not exists alarm_data(id integer, name string, type string, "
                                 "level string, state_t string, state_c string, time_t datetime, time_c datetime, "
                                 "time_r datetime, data_s string)"));
    // One transaction covers all inserts; otherwise SQLite would commit every row by itself and
    // the fill would take far longer.
    objDb.transaction();
    objQuery.prepare(QStringLiteral("insert into alarm_data values(?, 'old', 'Process', 'Minor', 'NO', 'YES', "
                                    "'2026-01-01 00:00:00:000', '2026-01-01 00:00:01:000', "
                                    "'2026-01-01 00:00:02:000', 'P1:5 ')"));
    for (int i = 0; i < nRows; ++i) {
        // IDs cycle from 1 to nAlarms: with the defaults, each of the 1,000 IDs gets 100 old rows.
        objQuery.addBindValue(QVariant(i % nAlarms + 1));
        objQuery.exec();
    }
    objDb.commit();
}

} // namespace

// Configuration and old rows are in place before Init, and the passes are called directly, so each
// timing covers exactly one evaluation.
int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    // atoi gives 0 for text that is not a number, which becomes 1 alarm here but is kept as 0 old
    // rows below.
    const int nAlarms = argc > 1 ? qMax(1, atoi(argv[1])) : 1000;
    const int nOldRows = argc > 2 ? qMax(0, atoi(argv[2])) : 100000;
    QTemporaryDir objDir;
    // SQLite creates a missing database file but not a missing directory.
    QDir().mkpath(objDir.path() + QStringLiteral("/db_file"));
    g_stSysPara.DataPath.Set(objDir.path());
    SetAlarmSoundSink([](int) {});

    const QList<quint32> lstDevices = BuildPoints();
    for (int a = 0; a < nAlarms; ++a) {
        ALARM_PARA_S stAlarm;
        // Comes before the fields are filled, because the ID it leaves in stAlarm is the key for
        // SetAlarmCfg.
        AddAlarmCfg(stAlarm);
        stAlarm.Name = QStringLiteral("Alarm %1").arg(a);
        ALARM_CONDITION_S *apCond[3] = {&stAlarm.Condition1, &stAlarm.Condition2, &stAlarm.Condition3};
        for (int c = 0; c < 3; ++c) {
            apCond[c]->isValid = true;
            // Spreads the conditions over neighbouring devices and points: alarm 14 watches points
            // 99, 100 and 101 on the devices at index 4, 5 and 6, which hold 99, 0 and 1.
            apCond[c]->DeviceID = lstDevices.at((a + c) % DEVICES);
            apCond[c]->DataID = quint32((a * 7 + c) % POINTS_PER_DEVICE + 1);
            apCond[c]->Type = quint32(c);
            apCond[c]->Th1 = QStringLiteral("98");
        }
        stAlarm.Ralation12 = 1;
        SetAlarmCfg(stAlarm.ID, stAlarm);
    }
    FillOldRows(objDir.path() + QStringLiteral("/db_file/alarmdata.db"), nOldRows, nAlarms);

    CCoreFunc *pCore = CCoreFunc::GetInstance();
    pCore->Init();
    std::vector<double> vecMs;
    // No point value changes between these passes, so the median shows steady evaluation, while a
    // one-off cost of the first pass shows up in the maximum.
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        pCore->slAlarmDataProcTimer();
        vecMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
    }
    std::sort(vecMs.begin(), vecMs.end());
    std::printf("alarm pass: %d alarms x 3 conditions, %d data points, %d old rows\n", nAlarms,
                DEVICES * POINTS_PER_DEVICE, nOldRows);
    std::printf("  per pass: median %.2f ms, min %.2f ms, max %.2f ms (tick 100 ms)\n", vecMs[vecMs.size() / 2],
                vecMs.front(), vecMs.back());

    // Storms: every alarm on one point, all three conditions holding above 0.
    ALARM_CFG_MAP mapAlarms;
    GetAlarmCfgs(mapAlarms);
    const quint32 nStormDevice = lstDevices.first();
    const quint32 nStormPoint = 1;
    CRealValueStore::GetInstance()->SetValue(nStormDevice, nStormPoint, QStringLiteral("0"));
    // Each stAlarm is a copy, so the edits take effect only through SetAlarmCfg, and apCond has to
    // be rebuilt for every alarm.
    for (ALARM_PARA_S stAlarm : qAsConst(mapAlarms)) {
        ALARM_CONDITION_S *apCond[3] = {&stAlarm.Condition1, &stAlarm.Condition2, &stAlarm.Condition3};
        // At value 1 all three conditions hold (1 > 0, 1 >= 1, 1 != 0) and at 0 none does, so one
        // write flips every alarm.
        const quint32 arrOperators[3] = {0, 1, 3};
        const char *const arrThresholds[3] = {"0", "1", "0"};
        for (int c = 0; c < 3; ++c) {
            apCond[c]->DeviceID = nStormDevice;
            apCond[c]->DataID = nStormPoint;
            apCond[c]->Type = arrOperators[c];
            apCond[c]->Th1 = QString::fromLatin1(arrThresholds[c]);
        }
        stAlarm.Ralation12 = 0;
        stAlarm.Ralation23 = 0;
        SetAlarmCfg(stAlarm.ID, stAlarm);
    }
    // Untimed pass at value 0, so that the changed conditions are evaluated once before the first
    // storm is measured.
    pCore->slAlarmDataProcTimer();
    std::vector<double> vecTrigger;
    std::vector<double> vecRecover;
    for (int i = 0; i < 7; ++i) {
        // Trigger comes before recovery, so every round ends at 0 and the next starts from the
        // same state. The value is written before the timer starts and is not part of the figure.
        for (std::vector<double> *pVec : {&vecTrigger, &vecRecover}) {
            CRealValueStore::GetInstance()->SetValue(nStormDevice, nStormPoint,
                                                     pVec == &vecTrigger ? QStringLiteral("1") : QStringLiteral("0"));
            QElapsedTimer objTimer;
            objTimer.start();
            pCore->slAlarmDataProcTimer();
            pVec->push_back(double(objTimer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(vecTrigger.begin(), vecTrigger.end());
    std::sort(vecRecover.begin(), vecRecover.end());
    std::printf("storm: all %d alarms trigger in one pass, recover in the next (7 storms)\n", nAlarms);
    std::printf("  trigger pass: median %.2f ms, max %.2f ms; recovery pass: median %.2f ms, max %.2f ms\n",
                vecTrigger[vecTrigger.size() / 2], vecTrigger.back(), vecRecover[vecRecover.size() / 2],
                vecRecover.back());
    // Runs while objApp and objDir still exist; objDir deletes the data directory when main
    // returns.
    CCoreFunc::DeleteInstance();
    return 0;
}
