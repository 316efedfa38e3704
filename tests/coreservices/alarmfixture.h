#pragma once

// A small project for alarm tests: one host device with data points of the
// show types the alarms compare, an output point, and helpers to set values,
// add alarms and read the alarm table back with the sqlite3 tool.

#include "app/syspara.h"
#include "device/realvaluestore.h"
#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace alarmfixture {

// Data IDs of the fixture device.
constexpr quint32 DEC_POINT = 1;
constexpr quint32 FLOAT_POINT = 2;
constexpr quint32 HEX_POINT = 3;
constexpr quint32 BYTES_POINT = 4;
constexpr quint32 OUT_POINT = 5;
constexpr quint32 LIMIT_POINT = 6;

// Builds the device; returns its ID.
inline quint32 BuildAlarmProject()
{
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    quint32 nDeviceID = 0;
    AddHostDeviceCfg(QStringLiteral("Boiler"), nDeviceID);
    const struct { const char *szName; quint16 nShowType; } arrPoints[] = {
        {"Level", 2}, {"Temp", 0}, {"Flags", 3}, {"Raw", 4}, {"Horn", 2}, {"Limit", 2},
    };
    QList<DEVICE_DATA_PARA_S> lstData;
    for (const auto &stPoint : arrPoints) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        stData.Name = QString::fromLatin1(stPoint.szName);
        stData.ShowType = stPoint.nShowType;
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nDeviceID, lstData, 0);
    return nDeviceID;
}

inline void SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    CRealValueStore::GetInstance()->SetValue(nDeviceID, nDataID, strValue);
}

inline QString Value(quint32 nDeviceID, quint32 nDataID)
{
    return CRealValueStore::GetInstance()->GetValue(nDeviceID, nDataID);
}

inline ALARM_CONDITION_S Condition(quint32 nDeviceID, quint32 nDataID, quint32 nOperator, const QString &strTh1,
                                   const QString &strRd1 = QString(), const QString &strTh2 = QString())
{
    ALARM_CONDITION_S stCond;
    stCond.isValid = true;
    stCond.DeviceID = nDeviceID;
    stCond.DataID = nDataID;
    stCond.Type = nOperator;
    stCond.Th1 = strTh1;
    stCond.Th2 = strTh2;
    stCond.Rd1 = strRd1;
    return stCond;
}

// Adds an alarm with condition 1 and the given options; returns its ID.
inline quint32 AddAlarm(const QString &strName, const ALARM_CONDITION_S &stCond1, quint32 nLevel, bool bConfirm,
                        quint32 nGenTime = 0, quint32 nClearTime = 0, const QList<DEVICE_DATA_REF_S> &lstOut = {})
{
    ALARM_PARA_S stAlarm;
    AddAlarmCfg(stAlarm);
    stAlarm.Name = strName;
    stAlarm.Type = QStringLiteral("Process");
    stAlarm.Level = nLevel;
    stAlarm.Condition1 = stCond1;
    stAlarm.Confirm = bConfirm ? 1 : 0;
    stAlarm.GenTime = nGenTime;
    stAlarm.ClearTime = nClearTime;
    stAlarm.OUT = lstOut;
    SetAlarmCfg(stAlarm.ID, stAlarm);
    return stAlarm.ID;
}

inline QString AlarmDbPath()
{
    return GetDataPath() + QStringLiteral("/db_file/alarmdata.db");
}

// Rows of the alarm table as the sqlite3 tool prints them, "|" between columns.
inline QStringList SqliteRows(const QString &strSql)
{
    QProcess objTool;
    objTool.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), AlarmDbPath(), strSql});
    if (!objTool.waitForFinished(10000) || objTool.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(objTool.readAllStandardError())};
    return QString::fromUtf8(objTool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace alarmfixture
