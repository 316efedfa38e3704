#pragma once

// The element writers and readers of the profile sections, shared by the
// profile file and the device template file. Each reader fills the store's
// containers under their locks, one lock at a time; each writer walks them
// the same way.

#include "model/configrecords.h"

#include <QList>
#include <QVector>

#include <pugixml.hpp>

struct TMPL_ATTACH_S;

// Channels, devices, data points and user commands.
// Without bWithFound, the serial records a scan added and nobody changed are
// left out: they are the machine's ports, not the project's.
void WritePortList(pugi::xml_node objRoot, bool bWithFound = true);
void ReadPortList(const pugi::xml_node &objPortList);
// pAttach adds the template information (template files only).
void WriteDeviceCfg(pugi::xml_node objParent, const DEVICE_PARA_S &stCfg, const TMPL_ATTACH_S *pAttach);
void ReadDeviceList(const pugi::xml_node &objDeviceList);

// One DEVICE element read into records, before anything enters the store,
// so a profile read in pieces commits only when every piece was read.
struct STAGED_DEVICE_S
{
    DEVICE_PARA_S stCfg;
    quint32 nFileID = 0;    // the ID attribute as written, 0 when absent
    QList<DEVICE_DATA_PARA_S> lstData;
    QList<SELF_CMD_PARA_S> lstCmds;
};
STAGED_DEVICE_S StageDevice(const pugi::xml_node &objDevice);
// Appends the devices to the store in order, giving a fresh ID to a device
// whose ID is missing or taken (by the store or an earlier device).
void CommitStagedDevices(QVector<STAGED_DEVICE_S> &vecDevices);
// The device's attributes and groups, with the defaults and clamps of the file.
void ReadDeviceAttrs(const pugi::xml_node &objDevice, DEVICE_PARA_S &stCfg);
// Appends the DATA children of objDataList to the device's data-point list,
// creating the list when missing.
void ReadDeviceDataCfgs(quint32 nDeviceID, const pugi::xml_node &objDataList);
// The data ID a DATA element is read with at row nRow of its list: as
// written, or the row number + 1 when absent.
quint32 DataIDOf(const pugi::xml_node &objData, int nRow);
// Whether two DATA children of objDataList, read into an empty list, get
// the same data ID; nDataID is the first such ID.
bool FindRepeatedDataID(const pugi::xml_node &objDataList, quint32 &nDataID);

// MQTT links, selections, alarms, pages and chips.
void WriteMqttLinks(pugi::xml_node objRoot);
void ReadMqttLinks(const pugi::xml_node &objMqtt);
void WriteCurveCfgs(pugi::xml_node objRoot);
void ReadCurveCfgs(const pugi::xml_node &objCurve);
void WriteHisDataCfgs(pugi::xml_node objRoot);
void ReadHisDataCfgs(const pugi::xml_node &objHisData);
void WriteAlarmList(pugi::xml_node objRoot);
void ReadAlarmList(const pugi::xml_node &objAlarmList);
void WriteSysData(pugi::xml_node objRoot);
void ReadSysData(const pugi::xml_node &objSysData);

// Element children of a node in document order, whatever their names.
template <typename Fn>
void ForEachElement(const pugi::xml_node &objNode, Fn fnVisit)
{
    for (pugi::xml_node objChild : objNode.children()) {
        if (objChild.type() == pugi::node_element)
            fnVisit(objChild);
    }
}
