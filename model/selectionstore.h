#pragma once

// The project store's selections: data points shown in the real-time curve
// windows, data points recorded into the history databases, the data groups
// of each device, and the path of the project's logic-flow file.

#include "model/configrecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Data IDs to record, per device ID.
typedef QMap<quint32, QList<quint32>> HIS_DATA_SEL_MAP;

void AddCurveDataCfg(const CURVE_DATA_PARA_S &stCurveCfg);
void UpdateCurveDataCfg(const CURVE_DATA_PARA_S &stCurveCfg);
void DeleteCurveDataCfg(quint32 nSpsn, quint32 nDeviceID, quint32 nDataID);
void GetCurveDataCfgs(QList<CURVE_DATA_PARA_S> &lstCurveCfgs);
bool IsCurveDataSelected(quint32 nDeviceID, quint32 nDataID);
// Whether any data point of the device is on a curve.
bool IsAnyCurveDataSelected(quint32 nDeviceID);

// Any thread: called after AddHisDataCfg (a profile read too) added a point
// to the history selection, outside the store's lock, so whoever records
// history and sleeps while nothing is selected learns of it. Empty: nobody
// is told.
void SetHisDataCfgAddedHook(const std::function<void()> &fnHook);
void AddHisDataCfg(quint32 nDeviceID, quint32 nDataID);
void ClearHisDataCfg();
void PurgeHisDataCfg();
void GetHisDataCfgs(HIS_DATA_SEL_MAP &mapHisCfgs);
bool GetDeviceHisDataCfg(quint32 nDeviceID, QList<quint32> &lstDataIDs);
int GetHisDataCfgCount();

QStringList GetDeviceGroups(quint32 nDeviceID);
void SetDeviceGroups(quint32 nDeviceID, const QStringList &lstGroups);
QString GetDeviceCurrentGroup(quint32 nDeviceID);
void SetDeviceCurrentGroup(quint32 nDeviceID, const QString &strGroup);
void RenameDataGroup(quint32 nDeviceID, const QString &strOldName, const QString &strNewName);

QString GetFlowFilePath();
void SetFlowFilePath(const QString &strPath);
