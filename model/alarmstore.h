#pragma once

// The project store's alarms, kept by alarm ID in ascending order under their
// own lock (the core services evaluate them while the dialogs edit them), and
// the alarm type names, which belong to the GUI thread.

#include "model/configrecords.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

typedef QMap<quint32, ALARM_PARA_S> ALARM_CFG_MAP;

bool AddAlarmCfg(ALARM_PARA_S &stAlarmCfg);
void InitAlarmCondition(ALARM_CONDITION_S &stCondition);
void SetAlarmCfg(quint32 nAlarmID, const ALARM_PARA_S &stAlarmCfg);
void DeleteAlarmCfgs(const QList<quint32> &lstAlarmIDs);
bool GetAlarmCfg(quint32 nAlarmID, ALARM_PARA_S &stAlarmCfg);
void GetAlarmCfgs(ALARM_CFG_MAP &mapAlarmCfgs);
int GetAlarmCfgCount();

// Any thread: called after an alarm has been added (by AddAlarmCfg or a
// profile read), outside the store's lock, so whoever evaluates alarms and
// sleeps while there are none learns of it. Empty: nobody is told.
void SetAlarmCfgAddedHook(const std::function<void()> &fnHook);
// Calls the hook; the store's writers call it after adding.
void NotifyAlarmCfgAdded();

QStringList &GetAlarmTypeList();
void SetAlarmTypeList(const QStringList &lstTypes);
