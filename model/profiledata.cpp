// Profile elements of the data side: MQTT links with their topics, the curve
// and history selections, alarms with the alarm type names, and the
// dashboard pages and chips.

#include "model/alarmstore.h"
#include "model/profileelements.h"
#include "model/profilesecret.h"
#include "model/projectstore.h"
#include "model/storecontainers.h"
#include "model/xmlattrtable.h"

#include <QDebug>
#include <QMutexLocker>

using namespace store;
using xmlattr::ATTR_ROW_S;
using xmlattr::ReadAttrs;
using xmlattr::WriteAttrs;

namespace {

// Each row ties an XML attribute to a member, and the same table serves saving and loading, so
// changing a name here cuts off the values in existing files. The clear password psw has no row on
// purpose of the format: the file gets pswdp alone.
const ATTR_ROW_S<MQTT_LINK_PARA_S> LINK_ROWS[] = {
    {"ID", &MQTT_LINK_PARA_S::ID},
    {"Name", &MQTT_LINK_PARA_S::Name},
    {"clientid", &MQTT_LINK_PARA_S::clientid},
    {"host", &MQTT_LINK_PARA_S::host},
    {"port", &MQTT_LINK_PARA_S::port},
    {"user", &MQTT_LINK_PARA_S::user},
    {"pswdp", &MQTT_LINK_PARA_S::pswdp},
    {"vsion", &MQTT_LINK_PARA_S::vsion},
    {"kpav", &MQTT_LINK_PARA_S::kpav},
    {"clnssn", &MQTT_LINK_PARA_S::clnssn},
    {"snexpitvl", &MQTT_LINK_PARA_S::snexpitvl},
    {"shortlk", &MQTT_LINK_PARA_S::shortlk},
    {"ssl", &MQTT_LINK_PARA_S::ssl},
    {"sslsv", &MQTT_LINK_PARA_S::sslsv},
    {"sslcv", &MQTT_LINK_PARA_S::sslcv},
    {"sslcap", &MQTT_LINK_PARA_S::sslcap},
    {"ssllcp", &MQTT_LINK_PARA_S::ssllcp},
    {"sslkp", &MQTT_LINK_PARA_S::sslkp},
};

// TAGS and DATAS are lists and therefore have no row; WriteMqttLink and ReadMqttLink handle them
// as child elements.
const ATTR_ROW_S<MQTT_PUB_TOPIC_S> PUB_TOPIC_ROWS[] = {
    {"ID", &MQTT_PUB_TOPIC_S::ID},
    {"Name", &MQTT_PUB_TOPIC_S::Name},
    {"period", &MQTT_PUB_TOPIC_S::period},
    {"qos", &MQTT_PUB_TOPIC_S::qos},
    {"zip", &MQTT_PUB_TOPIC_S::zip},
    {"retain", &MQTT_PUB_TOPIC_S::retain},
    {"format", &MQTT_PUB_TOPIC_S::format},
};

const ATTR_ROW_S<MQTT_SELF_FLAG_S> TAG_ROWS[] = {
    {"ID", &MQTT_SELF_FLAG_S::ID},
    {"Type", &MQTT_SELF_FLAG_S::Type},
    {"Name", &MQTT_SELF_FLAG_S::Name},
    {"Value", &MQTT_SELF_FLAG_S::Value},
};

const ATTR_ROW_S<DEVICE_DATA_REF_S> DEVICE_DATA_ROWS[] = {
    {"DeviceID", &DEVICE_DATA_REF_S::DeviceID},
    {"DataID", &DEVICE_DATA_REF_S::DataID},
};

const ATTR_ROW_S<MQTT_SUB_TOPIC_S> SUB_TOPIC_ROWS[] = {
    {"ID", &MQTT_SUB_TOPIC_S::ID},
    {"Name", &MQTT_SUB_TOPIC_S::Name},
    {"qos", &MQTT_SUB_TOPIC_S::qos},
    {"unzip", &MQTT_SUB_TOPIC_S::unzip},
    {"format", &MQTT_SUB_TOPIC_S::format},
};

const ATTR_ROW_S<CURVE_DATA_PARA_S> CURVE_ROWS[] = {
    {"DeviceID", &CURVE_DATA_PARA_S::DeviceID},
    {"DataID", &CURVE_DATA_PARA_S::DataID},
    {"IsRightY", &CURVE_DATA_PARA_S::IsRightY},
    {"Color", &CURVE_DATA_PARA_S::Color},
    {"spsn", &CURVE_DATA_PARA_S::spsn},
};

// The attribute names are part of the file format, spelling included. OUT and the three conditions
// are stored as child elements instead.
const ATTR_ROW_S<ALARM_PARA_S> ALARM_ROWS[] = {
    {"ID", &ALARM_PARA_S::ID},
    {"Name", &ALARM_PARA_S::Name},
    {"Type", &ALARM_PARA_S::Type},
    {"Level", &ALARM_PARA_S::Level},
    {"GenTime", &ALARM_PARA_S::GenTime},
    {"ClearTime", &ALARM_PARA_S::ClearTime},
    {"Ralation12", &ALARM_PARA_S::Ralation12},
    {"Ralation23", &ALARM_PARA_S::Ralation23},
    {"Confirm", &ALARM_PARA_S::Confirm},
    {"Sound", &ALARM_PARA_S::Sound},
};

// The same record type as in DEVICE_DATA_ROWS, but alarm outputs use their own attribute names, so
// the two tables are not interchangeable.
const ATTR_ROW_S<DEVICE_DATA_REF_S> ALARM_OUT_ROWS[] = {
    {"desDev", &DEVICE_DATA_REF_S::DeviceID},
    {"desData", &DEVICE_DATA_REF_S::DataID},
};

const ATTR_ROW_S<ALARM_CONDITION_S> CONDITION_ROWS[] = {
    {"isValid", &ALARM_CONDITION_S::isValid},
    {"DeviceID", &ALARM_CONDITION_S::DeviceID},
    {"DataID", &ALARM_CONDITION_S::DataID},
    {"Type", &ALARM_CONDITION_S::Type},
    {"Th1", &ALARM_CONDITION_S::Th1},
    {"Th2", &ALARM_CONDITION_S::Th2},
    {"Rd1", &ALARM_CONDITION_S::Rd1},
    {"Rd2", &ALARM_CONDITION_S::Rd2},
    {"isDes", &ALARM_CONDITION_S::isDes},
    {"desDv1", &ALARM_CONDITION_S::desDv1},
    {"desData1", &ALARM_CONDITION_S::desData1},
    {"desDv2", &ALARM_CONDITION_S::desDv2},
    {"desData2", &ALARM_CONDITION_S::desData2},
};

// Entry i names the element for member i of CONDITIONS below. Both arrays must keep the same order
// and at least the three entries that the alarm loops index.
const char *const CONDITION_NAMES[] = {"Condition1", "Condition2", "Condition3"};
constexpr ALARM_CONDITION_S ALARM_PARA_S::*CONDITIONS[] = {
    &ALARM_PARA_S::Condition1, &ALARM_PARA_S::Condition2, &ALARM_PARA_S::Condition3};

const ATTR_ROW_S<PAGE_PARA_S> PAGE_ROWS[] = {
    {"ID", &PAGE_PARA_S::ID},
    {"Name", &PAGE_PARA_S::Name},
    {"width", &PAGE_PARA_S::width},
    {"hight", &PAGE_PARA_S::hight},
    {"BackColor", &PAGE_PARA_S::BackColor},
    {"PicPath", &PAGE_PARA_S::PicPath},
};

// Size and position belong to the placement, not to the chip record, so one chip can look
// different on two pages.
const ATTR_ROW_S<CHIP_PLACE_S> PLACE_ROWS[] = {
    {"ID", &CHIP_PLACE_S::ID},
    {"Width", &CHIP_PLACE_S::Width},
    {"Height", &CHIP_PLACE_S::Height},
    {"PosX", &CHIP_PLACE_S::PosX},
    {"PosY", &CHIP_PLACE_S::PosY},
};

const ATTR_ROW_S<CHIP_PARA_S> CHIP_ROWS[] = {
    {"ID", &CHIP_PARA_S::ID},
    // Written signed, read unsigned as older files hold it.
    {"lock", &CHIP_PARA_S::lock, 0, 0, true},
    {"Type", &CHIP_PARA_S::Type},
    {"Intvl", &CHIP_PARA_S::Intvl},
    {"ExtroPara", &CHIP_PARA_S::ExtroPara},
};

const ATTR_ROW_S<CHIP_DATA_BIND_S> BIND_ROWS[] = {
    {"DeviceID", &CHIP_DATA_BIND_S::DeviceID},
    {"DataID", &CHIP_DATA_BIND_S::DataID},
    {"ExtroPara", &CHIP_DATA_BIND_S::ExtroPara},
};

// Adds one element per record in list order; an empty list adds nothing. The parent is passed by
// value because a pugi::xml_node is a handle, and a copy of it still edits the same document.
template <typename R, size_t N>
void WriteChildren(pugi::xml_node objParent, const char *szName, const ATTR_ROW_S<R> (&arrRows)[N],
                   const QList<R> &lstRecs)
{
    for (const R &stRec : lstRecs)
        WriteAttrs(objParent.append_child(szName), arrRows, stRec);
}

// The counterpart of WriteChildren. A missing parent arrives as a null node, which has no
// children, so callers can pass child("TAGS") unchecked and get an empty list.
template <typename R, size_t N>
QList<R> ReadChildren(const pugi::xml_node &objParent, const char *szName,
                      const ATTR_ROW_S<R> (&arrRows)[N])
{
    QList<R> lstRecs;
    for (pugi::xml_node objChild : objParent.children(szName)) {
        R stRec;
        ReadAttrs(objChild, arrRows, stRec);
        lstRecs.append(stRec);
    }
    return lstRecs;
}

// Tags and device data sit in the wrappers TAGS and DATAS, while subscribe topics hang directly
// under LINK. The caller refreshes pswdp beforehand, because the clear password is not written.
void WriteMqttLink(pugi::xml_node objMqtt, const MQTT_LINK_PARA_S &stLink)
{
    pugi::xml_node objLink = objMqtt.append_child("LINK");
    WriteAttrs(objLink, LINK_ROWS, stLink);
    for (const MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        pugi::xml_node objTopic = objLink.append_child("TOPICPUB");
        WriteAttrs(objTopic, PUB_TOPIC_ROWS, stTopic);
        WriteChildren(objTopic.append_child("TAGS"), "tag", TAG_ROWS, stTopic.TAGS);
        WriteChildren(objTopic.append_child("DATAS"), "DeviceData", DEVICE_DATA_ROWS, stTopic.DATAS);
    }
    WriteChildren(objLink, "TOPICSUB", SUB_TOPIC_ROWS, stLink.TOPICSUB);
}

MQTT_LINK_PARA_S ReadMqttLink(const pugi::xml_node &objLink)
{
    MQTT_LINK_PARA_S stLink;
    ReadAttrs(objLink, LINK_ROWS, stLink);
    // Three cases: without a pswdp attribute the clear psw is taken; an empty pswdp means no
    // password; anything else is opened into psw.
    if (!objLink.attribute("pswdp")) {
        // An older file with the password in the clear; the next save seals it.
        stLink.psw = xmlattr::Text(objLink.attribute("psw"));
    } else if (!stLink.pswdp.isEmpty() && !UnprotectText(stLink.pswdp, stLink.psw)) {
        // The link is still loaded with its other settings. Only the sealed text that could not be
        // opened is dropped.
        qDebug().noquote() << "MQTT Password Unreadable:" << stLink.Name;
        stLink.pswdp.clear();
    }

    for (pugi::xml_node objTopic : objLink.children("TOPICPUB")) {
        MQTT_PUB_TOPIC_S stTopic;
        ReadAttrs(objTopic, PUB_TOPIC_ROWS, stTopic);
        stTopic.TAGS = ReadChildren(objTopic.child("TAGS"), "tag", TAG_ROWS);
        stTopic.DATAS = ReadChildren(objTopic.child("DATAS"), "DeviceData", DEVICE_DATA_ROWS);
        stLink.TOPICPUB.append(stTopic);
    }
    stLink.TOPICSUB = ReadChildren(objLink, "TOPICSUB", SUB_TOPIC_ROWS);
    return stLink;
}

void WriteAlarmCfg(pugi::xml_node objAlarmList, const ALARM_PARA_S &stAlarm)
{
    pugi::xml_node objAlarm = objAlarmList.append_child("ALARM");
    WriteAttrs(objAlarm, ALARM_ROWS, stAlarm);
    WriteChildren(objAlarm.append_child("OUT"), "DATA", ALARM_OUT_ROWS, stAlarm.OUT);
    // The three elements are written whether a condition is in use or not, so isValid has to tell
    // them apart on loading.
    for (int i = 0; i < 3; ++i)
        WriteAttrs(objAlarm.append_child(CONDITION_NAMES[i]), CONDITION_ROWS, stAlarm.*CONDITIONS[i]);
}

void ReadAlarmCfg(const pugi::xml_node &objAlarm)
{
    ALARM_PARA_S stRead;
    ReadAttrs(objAlarm, ALARM_ROWS, stRead);
    for (int i = 0; i < 3; ++i) {
        const pugi::xml_node objCondition = objAlarm.child(CONDITION_NAMES[i]);
        // An absent element leaves the condition at the defaults of ALARM_PARA_S.
        if (!objCondition)
            continue;
        // A condition that is written counts unless it says otherwise.
        ALARM_CONDITION_S &stCondition = stRead.*CONDITIONS[i];
        // Set before ReadAttrs, so that an isValid attribute in the file can still override it.
        stCondition.isValid = true;
        ReadAttrs(objCondition, CONDITION_ROWS, stCondition);
    }
    QList<DEVICE_DATA_REF_S> lstOut;
    for (const DEVICE_DATA_REF_S &stOut : ReadChildren(objAlarm.child("OUT"), "DATA", ALARM_OUT_ROWS)) {
        // An output needs both IDs: device 5 with data 0 is dropped, as is device 0 with data 7.
        if (stOut.DeviceID != 0 && stOut.DataID != 0)
            lstOut.append(stOut);
    }

    // Two ALARM elements with one ID make one alarm: the later settings, the
    // outputs of both.
    QMutexLocker objLock(&g_mtxAlarmCfg);
    // For a new ID, value() returns a default record, so just the new outputs remain. If alarm 4
    // is stored with output A and is read again with output B, it ends with A and B. An alarm that
    // was in the map before loading is merged in the same way. One lock spans lookup and insert,
    // so no change can slip in between.
    stRead.OUT = g_mapAlarmCfg.value(stRead.ID).OUT + lstOut;
    g_mapAlarmCfg.insert(stRead.ID, stRead);
}

// Gives a profile without pages something to show: a white 1920 by 1080 page with ID 1.
PAGE_PARA_S DefaultPage()
{
    PAGE_PARA_S stPage;
    stPage.ID = 1;
    stPage.Name = QStringLiteral("HOME");
    stPage.width = 1920;
    stPage.hight = 1080;
    stPage.BackColor = QStringLiteral("#FFFFFFFF");
    return stPage;
}

} // namespace

void WriteMqttLinks(pugi::xml_node objRoot)
{
    pugi::xml_node objMqtt = objRoot.append_child("MQTT");
    QList<MQTT_LINK_PARA_S> lstLinks;
    {
        QMutexLocker objLock(&g_mtxMqttLink);
        // The links are copied so that sealing and writing can go on without the lock. Its scope
        // must end here, as the same mutex is locked again further down.
        lstLinks = g_lstMqttLink;
    }
    // Sealing may create the key file: done outside the lock the core
    // services read the links under.
    for (MQTT_LINK_PARA_S &stLink : lstLinks) {
        // Must come before WriteMqttLink, which stores pswdp and not psw.
        KeepProtectedText(stLink.psw, stLink.pswdp);
        WriteMqttLink(objMqtt, stLink);
    }

    // Each link keeps the sealed password it was written with.
    QMutexLocker objLock(&g_mtxMqttLink);
    // The list may have changed while it was unlocked, hence both size limits.
    for (int i = 0; i < g_lstMqttLink.size() && i < lstLinks.size(); ++i) {
        MQTT_LINK_PARA_S &stStored = g_lstMqttLink[i];
        // The sealed text goes back only if the same link still stands at this index with the same
        // password. If the first of three links was deleted meanwhile, the indexes no longer match
        // and the others keep their previous pswdp; a password edited meanwhile is not paired with
        // the seal of the old one.
        if (stStored.ID == lstLinks.at(i).ID && stStored.psw == lstLinks.at(i).psw)
            stStored.pswdp = lstLinks.at(i).pswdp;
    }
}

void ReadMqttLinks(const pugi::xml_node &objMqtt)
{
    for (pugi::xml_node objLink : objMqtt.children("LINK")) {
        // Parsing and opening the password happen before the lock is taken, which then covers the
        // append alone. Links are added to those already in the store, and another thread may see
        // the list partly loaded.
        const MQTT_LINK_PARA_S stLink = ReadMqttLink(objLink);
        QMutexLocker objLock(&g_mtxMqttLink);
        g_lstMqttLink.append(stLink);
    }
}

void WriteCurveCfgs(pugi::xml_node objRoot)
{
    QList<CURVE_DATA_PARA_S> lstCurves;
    // Works on a copy, so the curve lock is not held while the XML is built.
    GetCurveDataCfgs(lstCurves);
    WriteChildren(objRoot.append_child("CURVE"), "DATA", CURVE_ROWS, lstCurves);
}

void ReadCurveCfgs(const pugi::xml_node &objCurve)
{
    for (pugi::xml_node objData : objCurve.children("DATA")) {
        CURVE_DATA_PARA_S stCurve;
        ReadAttrs(objData, CURVE_ROWS, stCurve);
        QMutexLocker objLock(&g_mtxCurveData);
        g_lstCurveData.append(stCurve);
        // Called once for each curve, while g_mtxCurveData is still held.
        CurveDataChanged();
    }
}

void WriteHisDataCfgs(pugi::xml_node objRoot)
{
    pugi::xml_node objHisData = objRoot.append_child("HISDATA");
    HIS_DATA_SEL_MAP mapHisData;
    GetHisDataCfgs(mapHisData);
    // Grouped by device: points 1 and 4 of device 3 become one DEVICE element with ID 3 that holds
    // two DATA elements.
    for (auto it = mapHisData.cbegin(); it != mapHisData.cend(); ++it) {
        pugi::xml_node objDevice = objHisData.append_child("DEVICE");
        objDevice.append_attribute("ID").set_value(it.key());
        for (quint32 nDataID : it.value())
            objDevice.append_child("DATA").append_attribute("ID").set_value(nDataID);
    }
}

void ReadHisDataCfgs(const pugi::xml_node &objHisData)
{
    for (pugi::xml_node objDevice : objHisData.children("DEVICE")) {
        const quint32 nDeviceID = objDevice.attribute("ID").as_uint();
        // A missing or non-numeric ID reads as 0 and is passed on to AddHisDataCfg like any other
        // value.
        for (pugi::xml_node objData : objDevice.children("DATA"))
            AddHisDataCfg(nDeviceID, objData.attribute("ID").as_uint());
    }
}

void WriteAlarmList(pugi::xml_node objRoot)
{
    pugi::xml_node objAlarmList = objRoot.append_child("ALARM_LIST");
    ALARM_CFG_MAP mapAlarms;
    // The alarms come from a copy; the type names follow in a TYPELIST element of their own,
    // beside the ALARM elements.
    GetAlarmCfgs(mapAlarms);
    for (const ALARM_PARA_S &stAlarm : qAsConst(mapAlarms))
        WriteAlarmCfg(objAlarmList, stAlarm);
    pugi::xml_node objTypeList = objAlarmList.append_child("TYPELIST");
    for (const QString &strType : qAsConst(g_lstAlarmType))
        xmlattr::SetText(objTypeList.append_child("Type").append_attribute("Name"), strType);
}

void ReadAlarmList(const pugi::xml_node &objAlarmList)
{
    bool bAdded = false;
    for (pugi::xml_node objAlarm : objAlarmList.children("ALARM")) {
        ReadAlarmCfg(objAlarm);
        bAdded = true;
    }
    // One notice after the last alarm instead of one per alarm. ReadAlarmCfg has released the
    // alarm lock by then.
    if (bAdded)
        NotifyAlarmCfgAdded();

    // From the first Type on, every element names a type.
    const pugi::xml_node objTypeList = objAlarmList.child("TYPELIST");
    // next_sibling() without a name also stops at comments and text, which the node type test
    // skips. Without a TYPELIST the first node is null and the loop does not run.
    for (pugi::xml_node objType = objTypeList.child("Type"); objType; objType = objType.next_sibling()) {
        if (objType.type() == pugi::node_element)
            g_lstAlarmType.append(xmlattr::Text(objType.attribute("Name")));
    }
}

// CHIPV has two meanings, told apart by its parent: under PAGE it is a placement, directly under
// SYS_DATA it is a chip record. Chips are written in list order, which preserves the drawing
// order.
void WriteSysData(pugi::xml_node objRoot)
{
    pugi::xml_node objSysData = objRoot.append_child("SYS_DATA");
    for (const PAGE_PARA_S &stPage : qAsConst(g_lstPageCfg)) {
        pugi::xml_node objPage = objSysData.append_child("PAGE");
        WriteAttrs(objPage, PAGE_ROWS, stPage);
        WriteChildren(objPage, "CHIPV", PLACE_ROWS, stPage.CHIPV);
    }
    for (const CHIP_PARA_S &stChip : qAsConst(g_lstChipCfg)) {
        pugi::xml_node objChip = objSysData.append_child("CHIPV");
        WriteAttrs(objChip, CHIP_ROWS, stChip);
        WriteChildren(objChip, "DeviceData", BIND_ROWS, stChip.DeviceData);
    }
}

void ReadSysData(const pugi::xml_node &objSysData)
{
    for (pugi::xml_node objPage : objSysData.children("PAGE")) {
        PAGE_PARA_S stPage;
        ReadAttrs(objPage, PAGE_ROWS, stPage);
        stPage.CHIPV = ReadChildren(objPage, "CHIPV", PLACE_ROWS);
        g_lstPageCfg.append(stPage);
    }
    // Tests the store and not the file, so the default page is added only when no page exists at
    // all.
    if (g_lstPageCfg.isEmpty())
        g_lstPageCfg.append(DefaultPage());

    // children() looks at direct children only, so the placements nested in PAGE elements are not
    // taken for chip records.
    for (pugi::xml_node objChip : objSysData.children("CHIPV")) {
        CHIP_PARA_S stChip;
        ReadAttrs(objChip, CHIP_ROWS, stChip);
        stChip.DeviceData = ReadChildren(objChip, "DeviceData", BIND_ROWS);
        g_lstChipCfg.append(stChip);
    }
}
