#pragma once

// The GUI-side agent of the device runtime. For now it only exists.

#include <QObject>

class CDeviceAgent : public QObject
{
    Q_OBJECT

public:
    // Created on the first call, in the calling thread (the GUI thread);
    // never deleted.
    static CDeviceAgent *GetInstance();

private:
    CDeviceAgent() = default;
};
