/*
 * Holds the device objects in one list, searched from the front by id, and follows each deletion
 * with clearing the stored values.
 */
#include "device/deviceregistry.h"

#include "device/devicebase.h"
#include "device/realvaluestore.h"

#include <QDebug>

#include <utility>

namespace {

QList<CDeviceBase *> s_lstDeviceObjs;

} // namespace

void AddDeviceObj(CDeviceBase *pDevice)
{
    if (pDevice)
        s_lstDeviceObjs.append(pDevice);
}

CDeviceBase *FindDeviceObj(quint32 nDeviceID)
{
    for (CDeviceBase *pDevice : qAsConst(s_lstDeviceObjs)) {
        if (pDevice && pDevice->GetDeviceID() == nDeviceID)
            return pDevice;
    }
    return nullptr;
}

void DelDeviceObj(quint32 nDeviceID)
{
    for (int i = 0; i < s_lstDeviceObjs.size(); ++i) {
        CDeviceBase *pDevice = s_lstDeviceObjs.at(i);
        if (!pDevice) {
            qDebug().noquote() << "Invalid Device Obj PTR.";
            continue;
        }
        if (pDevice->GetDeviceID() != nDeviceID)
            continue;
        // Out of the list first, so nothing finds the object while it goes.
        s_lstDeviceObjs.removeAt(i);
        delete pDevice;
        // Comes after the delete, so a value stored during destruction is dropped too.
        CRealValueStore::GetInstance()->RemoveDevice(nDeviceID);
        return;
    }
}

void ClearDeviceObjs()
{
    // The shared list is already empty at the first delete, so a destructor that looks up another
    // device gets null, not a dangling pointer.
    const QList<CDeviceBase *> lstDeviceObjs = std::exchange(s_lstDeviceObjs, {});
    for (CDeviceBase *pDevice : lstDeviceObjs)
        delete pDevice;
    CRealValueStore::GetInstance()->Clear();
}

QList<CDeviceBase *> &GetDeviceObjList()
{
    // A reference, not a copy: taking an entry out through it neither deletes the object nor
    // clears its values.
    return s_lstDeviceObjs;
}
