#include "services/corefunc.h"

#include "app/sleepingtick.h"
#include "app/syspara.h"
#include "model/alarmstore.h"
#include "services/alarmsound.h"
#include "services/hisdatarules.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMutex>
#include <QSqlError>

namespace {

// Created and deleted by the core-services thread only.
CCoreFunc *s_pCoreFunc = nullptr;

// Read by the GUI (the major-alarm pop-up), written by the core services.
QMutex s_objProblemMutex;
QString s_strAlarmStoreProblem;

constexpr int ALARM_TIMER_MS = 100;
constexpr int MQTT_TIMER_MS = 100;

} // namespace

CCoreFunc *CCoreFunc::GetInstance()
{
    if (!s_pCoreFunc)
        s_pCoreFunc = new CCoreFunc;
    return s_pCoreFunc;
}

void CCoreFunc::DeleteInstance()
{
    delete s_pCoreFunc;
    s_pCoreFunc = nullptr;
}

CCoreFunc::CCoreFunc()
    : m_pHisTick(new CSleepingTick(int(m_nHisDataSaveIntvl * 1000u), [this] { return HisTick(); }, this,
                                   QStringLiteral("HisDataSaveTimer"))),
      m_pAlarmTick(new CSleepingTick(ALARM_TIMER_MS, [this] { return slAlarmDataProcTimer(); }, this,
                                     QStringLiteral("alarmTimer"))),
      m_pMqttTick(new CSleepingTick(MQTT_TIMER_MS, [this] { return slMqttTimer(); }, this,
                                    QStringLiteral("mqttTimer")))
{
}

CCoreFunc::~CCoreFunc()
{
    SetAlarmCfgAddedHook({});
    SetHisDataCfgAddedHook({});
    WriteRefusalBursts(true);
    SetAlarmStoreProblem(QString());
}

QString CCoreFunc::AlarmStoreProblem()
{
    QMutexLocker objLock(&s_objProblemMutex);
    return s_strAlarmStoreProblem;
}

void CCoreFunc::SetAlarmStoreProblem(const QString &strFile)
{
    QMutexLocker objLock(&s_objProblemMutex);
    s_strAlarmStoreProblem = strFile;
}

void CCoreFunc::connectNotify(const QMetaMethod &objSignal)
{
    // The windows connect once the services run, after start-up may already
    // have found the database unusable: they hear it then (in this thread).
    if (objSignal == QMetaMethod::fromSignal(&CCoreFunc::siAlarmStoreFailed)
        || objSignal == QMetaMethod::fromSignal(&CCoreFunc::siHisStoreFailed))
        QMetaObject::invokeMethod(this, &CCoreFunc::AnnounceUnheardFailures, Qt::QueuedConnection);
    // Major alarms found before the main window listened (one that holds at
    // start) pop up once it does.
    if (objSignal == QMetaMethod::fromSignal(&CCoreFunc::siMajorAlarm))
        QMetaObject::invokeMethod(this, [this] { AnnounceMajorAlarms({}); }, Qt::QueuedConnection);
}

void CCoreFunc::AnnounceUnheardFailures()
{
    if (m_bAlarmFailUnheard && m_bAlarmDbFailing
        && isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siAlarmStoreFailed))) {
        m_bAlarmFailUnheard = false;
        emit siAlarmStoreFailed(m_objAlarmDb.databaseName());
    }
    if (m_bHisFailUnheard && m_bHisDbFailing
        && isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siHisStoreFailed))) {
        m_bHisFailUnheard = false;
        emit siHisStoreFailed(m_strHisFailFile);
    }
}

bool CCoreFunc::Init()
{
    // A setting of 0 (missing or not a number) would make a timer that spins.
    m_nHisDataSaveIntvl = HisSaveIntvlSecs(g_stSysPara.HisDataSaveIntvl);
    if (!QSqlDatabase::contains(QStringLiteral("HIS_DATA_DB")))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("HIS_DATA_DB"));
    m_objHisDb = QSqlDatabase::database(QStringLiteral("HIS_DATA_DB"), false);
    // One tick now follows the file and the selection; then the tick
    // sleeps until a point is selected for recording.
    m_pHisTick->SetInterval(int(m_nHisDataSaveIntvl * 1000u));
    SetHisDataCfgAddedHook([this] { m_pHisTick->Wake(); });
    m_pHisTick->Wake();

    if (!QSqlDatabase::contains(QStringLiteral("ALARM_DATA_DB")))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ALARM_DATA_DB"));
    m_objAlarmDb = QSqlDatabase::database(QStringLiteral("ALARM_DATA_DB"), false);
    m_objAlarmDb.close();
    m_objAlarmDb.setDatabaseName(GetDataPath() + QStringLiteral("/db_file/alarmdata.db"));
    if (m_objAlarmDb.open())
        qDebug("Success to Link Alarm DB!");
    else
        qDebug("Err: Failed to Link Alarm DB!");
    NoteAlarmDbResult(CreateAlarmTbl(), QStringLiteral("create table: ") + m_objAlarmDb.lastError().text());

    // An alarm added in any thread wakes the pass.
    SetAlarmCfgAddedHook([this] { m_pAlarmTick->Wake(); });
    m_pAlarmTick->Wake();
    m_nSoundPass = 0;
    m_pAlarmSound = new CAlarmSound(this);

    InitMqttLinks();
    return true;
}

