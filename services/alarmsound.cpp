/*
 * Loops one of three alarm sounds by level, or hands the level to an installed sink instead. The
 * sound objects are made on the first audible request and then kept.
 */
#include "services/alarmsound.h"

#include "app/appfiles.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Set by tests in the GUI thread, read in the core-services thread.
QMutex g_mtxSink;
AlarmSoundSink g_fnSink;

const char *const SOUND_FILES[3] = {"alam_major.wav", "alam_minor.wav", "alam_tip.wav"};

} // namespace

AlarmSoundSink SetAlarmSoundSink(AlarmSoundSink fnSink)
{
    QMutexLocker objLock(&g_mtxSink);
    AlarmSoundSink fnOld = g_fnSink;
    g_fnSink = std::move(fnSink);
    return fnOld;
}

CAlarmSound::CAlarmSound(QObject *pParent) : QObject(pParent) {}

void CAlarmSound::CreateSounds()
{
    const QString strDir = GetAppFiles().strShareDir + QStringLiteral("/sound/");
    for (int i = 0; i < 3; ++i) {
        m_apSounds[i] = new QSoundEffect(this);
        m_apSounds[i]->setSource(QUrl::fromLocalFile(strDir + QLatin1String(SOUND_FILES[i])));
        m_apSounds[i]->setLoopCount(QSoundEffect::Infinite);
        m_apSounds[i]->stop();
    }
}

void CAlarmSound::PlayLevel(int nLevel)
{
    {
        // The lock is held while the sink runs, so a sink must not call SetAlarmSoundSink itself:
        // this mutex is not recursive and would deadlock.
        QMutexLocker objLock(&g_mtxSink);
        if (g_fnSink) {
            g_fnSink(nLevel);
            return;
        }
    }
    if (m_apSounds[0] == nullptr) {
        // Nothing was ever played: silence needs no sounds made.
        if (nLevel < 0)
            return;
        CreateSounds();
    }
    for (int i = 0; i < 3; ++i) {
        // A level of -1 equals no index, so all three stop. The isPlaying check lets repeated
        // calls with one level continue the loop instead of restarting it.
        if (i != nLevel)
            m_apSounds[i]->stop();
        else if (!m_apSounds[i]->isPlaying())
            m_apSounds[i]->play();
    }
}
