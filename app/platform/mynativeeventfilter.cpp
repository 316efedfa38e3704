/*
 * Returns false for each native event, so Qt goes on handling it.
 */
#include "app/platform/mynativeeventfilter.h"

bool MyNativeEventFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}
