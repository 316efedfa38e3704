#pragma once

// The element writers and readers of the profile sections, shared by the
// profile file and the device template file. Each reader fills the store's
// containers under their locks, one lock at a time; each writer walks them
// the same way.

#include "model/configrecords.h"

#include <QList>

#include <pugixml.hpp>

struct TMPL_ATTACH_S;

// Channels, devices, data points and user commands.
void WritePortList(pugi::xml_node objRoot);
void ReadPortList(const pugi::xml_node &objPortList);
// pAttach adds the template information (template files only).
void WriteDeviceCfg(pugi::xml_node objParent, const DEVICE_PARA_S &stCfg, const TMPL_ATTACH_S *pAttach);
void ReadDeviceList(const pugi::xml_node &objDeviceList);
// The device's attributes and groups, with the defaults and clamps of the file.
void ReadDeviceAttrs(const pugi::xml_node &objDevice, DEVICE_PARA_S &stCfg);
// Appends the DATA children of objDataList to the device's data-point list,
// creating the list when missing.
void ReadDeviceDataCfgs(quint32 nDeviceID, const pugi::xml_node &objDataList);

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
