#pragma once

// The application's native event filter. On Windows it swallows the
// accessibility query WM_GETOBJECT; the platforms this build runs on
// (xcb, wayland, offscreen) have no such message, so it passes every event
// through.

#include <QAbstractNativeEventFilter>

class MyNativeEventFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &objEventType, void *pMessage, long *pResult) override;
};
