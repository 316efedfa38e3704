#pragma once

// The core services (alarms, history, MQTT links), living in the
// core-services thread. For now the object only exists.

#include <QObject>

class CCoreFunc : public QObject
{
    Q_OBJECT

public:
    // Created on the first call, in the calling thread.
    static CCoreFunc *GetInstance();
    static void DeleteInstance();

signals:
    // The text of a major alarm that has just been raised.
    void siMajorAlarm(QString strInfo);

private:
    CCoreFunc() = default;
};
