#pragma once

// The project store's devices: the device list, the per-device user command
// lists, the ID and naming rules, the channel rules, and the read-only
// queries over the channel settings. Every getter returns a copy taken under
// the container's lock; adding and changing answer "OK" or a message text
// ready to show.

#include "model/configrecords.h"
#include "model/portparastore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Channel name and remark, as the channel pickers list them.
typedef QPair<QString, QString> PORT_INFO_PAIR;

quint32 NewDeviceID();
QString MakeDefaultDeviceName(quint32 nDeviceType, const QStringList &lstPorts, quint16 nUnit);
QString RenewDefaultDeviceName(quint32 nDeviceID, const QStringList &lstPorts, quint16 nUnit);

QString AddDeviceCfgs(const QStringList &lstPorts, QList<quint32> &lstNewIDs,
                      quint32 nDeviceType, quint16 nFirstUnit, quint16 nLastUnit);
QString AddHostDeviceCfg(const QString &strName, quint32 &nNewID);
QString ModifyDeviceCfg(const DEVICE_PARA_S &stCfg);
QString ModifyModbusDeviceCfg(const DEVICE_PARA_S &stCfg);
void SetDeviceAdvCfg(const DEVICE_PARA_S &stCfg);
void SetDeviceCfg(const DEVICE_PARA_S &stCfg);
void DeleteDeviceCfg(quint32 nDeviceID);

void GetDeviceCfgs(QList<DEVICE_PARA_S> &lstCfgs);
bool GetDeviceCfg(quint32 nDeviceID, DEVICE_PARA_S &stCfg);
bool IsDeviceCfgExist(quint32 nDeviceID);
QString GetDeviceName(quint32 nDeviceID);
int GetDeviceType(quint32 nDeviceID);
QStringList GetDevicePortNames(quint32 nDeviceID);
quint32 GetDeviceIDByName(const QString &strName);
quint32 GetDeviceIDByPortAddr(const QString &strPortName, quint16 nUnit);
quint32 GetPortDeviceType(const QString &strPortName);

bool IsPortUsedByOtherType(const QStringList &lstPorts, quint32 nDeviceType);
bool IsUnitUsedOnPorts(const QStringList &lstPorts, quint16 nUnit);
QStringList GetCompatiblePortNames(quint32 nDeviceID);

void GroupDeviceCfgsByPort();
void MoveDeviceUp(const QString &strPortName, quint32 nDeviceID);
void MoveDeviceDown(const QString &strPortName, quint32 nDeviceID);
void MovePortDevicesUp(const QString &strPortName);
void MovePortDevicesDown(const QString &strPortName);

bool GetDeviceSelfCmds(quint32 nDeviceID, QList<SELF_CMD_PARA_S> &lstCmds);
void SetDeviceSelfCmds(quint32 nDeviceID, const QList<SELF_CMD_PARA_S> &lstCmds);

QList<PORT_INFO_PAIR> GetAllPortInfos();
QList<PORT_INFO_PAIR> GetPresentPortInfos();
QString GetPortRemarks(const QString &strPortName);
// The channel as lists show it: "[name] nickname", or the name alone
// without a nickname.
QString GetPortLabel(const QString &strPortName);

// The channel vectors themselves (not copies); the caller holds
// PortCfgMutex() while it uses them.
QVector<COM_PORT_PARA_S> &ComPortCfgStore();
QVector<NET_LINK_PARA_S> &NetLinkCfgStore();
