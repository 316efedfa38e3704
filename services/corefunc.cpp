#include "services/corefunc.h"

#include "services/alarmpass.h"
#include "services/hisrecorder.h"
#include "services/mqttservice.h"

#include <QMetaMethod>

namespace {

// Created and deleted by the core-services thread only.
CCoreFunc *s_pCoreFunc = nullptr;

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
    : m_pHisRecorder(new CHisRecorder(this)),
      m_pAlarmPass(new CAlarmPass(this)),
      m_pMqttService(new CMqttService(this))
{
    connect(m_pAlarmPass, &CAlarmPass::siAlarmRecordChanged, this, &CCoreFunc::siAlarmRecordChanged);
    connect(m_pAlarmPass, &CAlarmPass::siMajorAlarm, this,
            [this](const QString &strName) { AnnounceMajorAlarms({strName}); });
    connect(m_pAlarmPass, &CAlarmPass::siAlarmStoreFailed, this, &CCoreFunc::OnAlarmStoreFailed);
    connect(m_pHisRecorder, &CHisRecorder::siHisStoreFailed, this, &CCoreFunc::OnHisStoreFailed);
    connect(m_pMqttService, &CMqttService::siMqttLinkState, this, &CCoreFunc::siMqttLinkState);
}

CCoreFunc::~CCoreFunc() = default;

QString CCoreFunc::AlarmStoreProblem()
{
    return CAlarmPass::StoreProblem();
}

bool CCoreFunc::Init()
{
    m_pHisRecorder->Init();
    m_pAlarmPass->Init();
    m_pMqttService->Init();
    return true;
}

bool CCoreFunc::slAlarmDataProcTimer()
{
    return m_pAlarmPass->slAlarmDataProcTimer();
}

void CCoreFunc::slAlarmConfirm(quint32 nAlarmID)
{
    m_pAlarmPass->slAlarmConfirm(nAlarmID);
}

void CCoreFunc::slClearAllAlarm()
{
    m_pAlarmPass->slClearAllAlarm();
}

void CCoreFunc::slHisDataSaveIntvl(quint32 nTime)
{
    m_pHisRecorder->slHisDataSaveIntvl(nTime);
}

void CCoreFunc::slHisDataSaveTimer()
{
    m_pHisRecorder->slHisDataSaveTimer();
}

void CCoreFunc::slGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields)
{
    m_pHisRecorder->slGetDeviceFieldNames(nDeviceID, objAllFields);
}

bool CCoreFunc::slMqttTimer()
{
    return m_pMqttService->slMqttTimer();
}

void CCoreFunc::slConnectMqtt(quint32 nLinkID, bool bIsConnect)
{
    m_pMqttService->slConnectMqtt(nLinkID, bIsConnect);
}

void CCoreFunc::slMqttLinkStateReport(quint32 nLinkID)
{
    m_pMqttService->slMqttLinkStateReport(nLinkID);
}

void CCoreFunc::slMqttLinkDel(quint32 nLinkID)
{
    m_pMqttService->slMqttLinkDel(nLinkID);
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

void CCoreFunc::OnAlarmStoreFailed(const QString &strFile)
{
    m_bAlarmFailUnheard = !isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siAlarmStoreFailed));
    emit siAlarmStoreFailed(strFile);
}

void CCoreFunc::OnHisStoreFailed(const QString &strFile)
{
    m_bHisFailUnheard = !isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siHisStoreFailed));
    emit siHisStoreFailed(strFile);
}

void CCoreFunc::AnnounceUnheardFailures()
{
    // Only a run of failures that goes on: one that ended has nothing to say.
    if (m_bAlarmFailUnheard && m_pAlarmPass->IsStoreFailing()
        && isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siAlarmStoreFailed))) {
        m_bAlarmFailUnheard = false;
        emit siAlarmStoreFailed(m_pAlarmPass->DatabaseName());
    }
    if (m_bHisFailUnheard && m_pHisRecorder->IsStoreFailing()
        && isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siHisStoreFailed))) {
        m_bHisFailUnheard = false;
        emit siHisStoreFailed(m_pHisRecorder->FailingFile());
    }
}

void CCoreFunc::AnnounceMajorAlarms(const QStringList &lstMajors)
{
    // The services start before the main window: what they find at once
    // would go out before anyone listens. It is kept and announced when a
    // listener connects (connectNotify).
    const bool bHeard = isSignalConnected(QMetaMethod::fromSignal(&CCoreFunc::siMajorAlarm));
    if (!bHeard) {
        m_lstUnheardMajors += lstMajors;
        // The pop-up shows one alarm at a time; only the latest few matter.
        while (m_lstUnheardMajors.size() > MAX_UNHEARD_MAJORS)
            m_lstUnheardMajors.removeFirst();
        return;
    }
    const QStringList lstAll = m_lstUnheardMajors + lstMajors;
    m_lstUnheardMajors.clear();
    for (const QString &strName : lstAll)
        emit siMajorAlarm(strName);
}
