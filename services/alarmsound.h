#pragma once

// The looping alarm sounds of the three levels, one playing at a time.
// The sounds are the files sound/alam_major.wav, alam_minor.wav and
// alam_tip.wav among the program's shipped files (app/appfiles.h), made
// when the program is built. A sink
// installed by a test hears the choices instead of the speakers.

#include <QObject>

#include <functional>

class QSoundEffect;

class CAlarmSound : public QObject
{
    Q_OBJECT

public:
    explicit CAlarmSound(QObject *pParent);

    // 0 major, 1 minor, 2 tip: that sound loops and the others stop; any
    // other level stops all three.
    void PlayLevel(int nLevel);

private:
    void CreateSounds();

    QSoundEffect *m_apSounds[3] = {nullptr, nullptr, nullptr};
};

using AlarmSoundSink = std::function<void(int nLevel)>;
// Installs the sink (an empty function restores the speakers); returns the one before.
// A seam with a real default: the program installs nothing here, tests do.
AlarmSoundSink SetAlarmSoundSink(AlarmSoundSink fnSink);
