#pragma once

// The one process-wide list of live device objects, in the order of
// addition. It owns the objects: removing an entry deletes its object.
// Only the device-manager thread uses it, so it has no lock.

#include <QList>

class CDeviceBase;

// Appends the object; a null pointer is ignored.
void AddDeviceObj(CDeviceBase *pDevice);
// The first object with the device id, or null.
CDeviceBase *FindDeviceObj(quint32 nDeviceID);
// Deletes the first object with the device id and empties its values in the
// current-value store; nothing for an id not in the list.
void DelDeviceObj(quint32 nDeviceID);
// Deletes every object in list order, then empties the current-value store.
void ClearDeviceObjs();
// The list itself, for the device manager's walks.
QList<CDeviceBase *> &GetDeviceObjList();
