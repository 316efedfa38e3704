#pragma once

// The five data points every device has without configuration (name, type,
// state, unit, control) and the constant table of device types.

#include <QList>
#include <QString>

// Data ids from here upwards are reserved for self data points; configured
// data points stay below.
constexpr quint32 SELF_DATA_ID_BASE = 0xFFFFF000u;

enum : quint32 {
    SELF_DATA_ID_NAME = 0xFFFFF001u,
    SELF_DATA_ID_TYPE = 0xFFFFF002u,
    SELF_DATA_ID_STATUS = 0xFFFFF003u,
    SELF_DATA_ID_UNIT = 0xFFFFF004u,
    SELF_DATA_ID_CTRL = 0xFFFFF005u,
};

// The description handed out for one self data point; strName is in the
// current language.
struct SELF_DATA_INFO_S
{
    quint32 nDataID = 0;
    QString strName;
    quint16 nShowType = 0;
};

// One device type: its name and the work mode its port must have.
struct DEV_TYPE_DEF_S
{
    int nDevType = 0;
    quint16 nPortWorkMode = 0;
    QString strName;
};

// Work mode answered for a device type that is not in the table.
constexpr quint16 INVALID_PORT_WORK_MODE = 0xF000;

bool GetSelfDataList(QList<SELF_DATA_INFO_S> &objList);
bool GetSelfDataInfo(quint32 nDataID, SELF_DATA_INFO_S &stInfo);
QString GetDeviceTypeName(int nDevType);
quint16 GetDeviceTypeWorkMode(int nDevType);
