/*
 * Serves reads and writes of a device without a channel straight from the current-value store, so
 * a write is complete, stored and reported when WriteData returns.
 */
#include "device/devicehost.h"

#include "device/realvaluestore.h"
#include "model/datastore.h"

#include <QDateTime>
#include <QLocale>

CDeviceHost::CDeviceHost(quint32 nDeviceID)
    : CDeviceBase(nDeviceID)
{
    // Set silently: the device manager announces the new device itself.
    nState = DEV_STATE_REPLY_OK;
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(nDeviceID, lstDataCfgs);
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(lstDataCfgs)) {
        if (!stDataCfg.CmdValue.isEmpty())
            pStore->SetValue(nDeviceID, stDataCfg.ID, stDataCfg.CmdValue);
    }
}

void CDeviceHost::Start()
{
}

// The base version would set DEV_STATE_STOPPED, and the empty Start could not lift it again.
void CDeviceHost::Stop()
{
}

QString CDeviceHost::WriteData(const DTL_DATA_VALUE &objValues)
{
    if (objValues.isEmpty())
        return QLatin1String(RESULT_WRITE_DATA_ERR);
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    QList<KV_REAL_DATA_S> lstValues;
    QList<KV_CRV_DATA_S> lstCurve;
    for (const DATA_VALUE_S &stValue : objValues) {
        // An ID given twice keeps its later text in the store, though both texts go into the
        // report.
        pStore->SetValue(nDeviceID, stValue.nDataID, stValue.strValue);
        DEVICE_DATA_PARA_S stDataCfg;
        if (!GetDeviceDataCfg(nDeviceID, stValue.nDataID, stDataCfg))
            continue;
        AppendRealData(lstValues, stValue.nDataID, stDataCfg.nRowIndex, stValue.strValue);
        // The C locale reads a decimal point whatever the system settings: "1.5" gives 1.5, while
        // a text that is no number is drawn as 0.
        if (IsCurveSelected(nDeviceID, stValue.nDataID))
            AppendCrvData(lstCurve, QString(), stValue.nDataID, QDateTime::currentMSecsSinceEpoch(),
                          QLocale::c().toDouble(stValue.strValue));
    }
    // Sent once after the loop, so a write of many points causes at most one value signal and one
    // curve signal.
    PublishValues(lstValues, lstCurve);
    return QLatin1String(RESULT_OK);
}

void CDeviceHost::ProcCtrlCMD(int nCmdType)
{
    if (!IsStopOrResumeCmd(nCmdType))
        CDeviceBase::ProcCtrlCMD(nCmdType);
}

bool CDeviceHost::NeedsCycle()
{
    return false;
}
