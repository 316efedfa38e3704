/*
 * Writes one device's parameters and data points as an XML document, and applies such a document
 * to a device that already exists. Both exports take a copy of the device's record, let
 * BuildTemplate fill a document and serialize it as UTF-8. Both imports pass their bytes through
 * LoadTemplate, which changes nothing in the store, and go on to ApplyTemplate only when the
 * verdict is Ok. That order matters because applying starts by clearing the device's data points,
 * and nothing here brings them back.
 */
#include "model/devicetemplate.h"

#include "app/msgtable.h"
#include "model/profileelements.h"
#include "model/profiletext.h"
#include "model/projectstore.h"
#include "model/xmlattrtable.h"
#include "model/xmlbuffer.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int MSG_REPEATED_DATA_ID = 1138;

// The verdict of LoadTemplate. The file import turns each value into a message, while the bytes
// import tells only RepeatedDataID apart from the other failures.
enum class TMPL_LOAD_EN {
    Ok,
    UnknownDevice,
    TooLarge,
    ParseFailed,
    NoDevice,
    TooManyDataPoints,
    RepeatedDataID,
};

// A parsed template together with what went wrong in it. objDevice is only a handle into the tree
// that objDoc owns, so it is valid no longer than this struct, which is why the struct is passed
// by reference.
struct TMPL_DOC_S
{
    pugi::xml_document objDoc;
    pugi::xml_node objDevice;
    QString strReason;           // the parser's description of a parse failure
    quint32 nRepeatedID = 0;     // a data ID the template gives two points
};

void BuildTemplate(pugi::xml_document &objDoc, const DEVICE_PARA_S &stCfg, const TMPL_ATTACH_S *pAttach)
{
    xmlattr::TakeDroppedCharCount();
    WriteDeviceCfg(objDoc.append_child(PROFILE_ROOT_NAME), stCfg, pAttach);
}

// Parses template bytes and checks them before anything is applied.
TMPL_LOAD_EN LoadTemplate(quint32 nDeviceID, const QByteArray &baData, TMPL_DOC_S &stTmpl)
{
    if (!IsDeviceCfgExist(nDeviceID))
        return TMPL_LOAD_EN::UnknownDevice;
    // Checked before parsing, so an oversized input never gets expanded into a tree. Exactly
    // 33554432 bytes still pass; one more is refused.
    if (baData.size() > MAX_TEMPLATE_BYTES)
        return TMPL_LOAD_EN::TooLarge;
    // The encoding is fixed to UTF-8 instead of being detected. load_buffer works on its own copy,
    // so the tree doesn't depend on baData afterwards.
    const pugi::xml_parse_result objResult = stTmpl.objDoc.load_buffer(
        baData.constData(), size_t(baData.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!objResult) {
        stTmpl.strReason = QString::fromUtf8(objResult.description());
        qDebug().noquote() << "Error: Failed to parse cfg file:" << stTmpl.strReason;
        return TMPL_LOAD_EN::ParseFailed;
    }
    // Asking a null node for a child gives another null node, so a wrong root and a missing DEVICE
    // element both end in the one check below. Only the first DEVICE element is used.
    stTmpl.objDevice = stTmpl.objDoc.child(PROFILE_ROOT_NAME).child("DEVICE");
    if (!stTmpl.objDevice)
        return TMPL_LOAD_EN::NoDevice;
    // A template without DATA_LIST counts as zero points and passes this check. 65536 points are
    // accepted, 65537 are not.
    const pugi::xml_object_range objData = stTmpl.objDevice.child("DATA_LIST").children("DATA");
    if (std::distance(objData.begin(), objData.end()) > MAX_TEMPLATE_DATA_POINTS) {
        qDebug() << "Template Too Many Data Points:" << nDeviceID;
        return TMPL_LOAD_EN::TooManyDataPoints;
    }
    // Rows find their records by data ID: two points of one ID would share
    // a record, and edits would land on the wrong point.
    if (FindRepeatedDataID(stTmpl.objDevice.child("DATA_LIST"), stTmpl.nRepeatedID)) {
        qDebug() << "Template Repeats Data ID:" << stTmpl.nRepeatedID;
        return TMPL_LOAD_EN::RepeatedDataID;
    }
    return TMPL_LOAD_EN::Ok;
}

// Call only after LoadTemplate returned Ok. Clearing has to come first: ImportDeviceCfgNode
// doesn't clear the old data points itself.
void ApplyTemplate(quint32 nDeviceID, const TMPL_DOC_S &stTmpl)
{
    ClearDeviceDataCfgs(nDeviceID);
    ImportDeviceCfgNode(nDeviceID, stTmpl.objDevice);
}

} // namespace

QString ExportDeviceTemplateFile(quint32 nDeviceID, const QString &strPath, const TMPL_ATTACH_S *pAttach)
{
    // The device is looked up before the file is touched.
    DEVICE_PARA_S stCfg;
    if (!GetDeviceCfg(nDeviceID, stCfg))
        return GetMsgText(338);

    // QSaveFile writes to a temporary file and replaces the target in commit(). Any return before
    // that leaves an existing file at strPath as it was.
    QSaveFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Open File Failed: " + strPath << objFile.errorString();
        return GetMsgText(338);
    }
    CXMLBuffer objBuffer;
    {
        // The inner scope frees the document tree before the file is written, so only the
        // serialized bytes stay in memory.
        pugi::xml_document objDoc;
        BuildTemplate(objDoc, stCfg, pAttach);
        objDoc.save(objBuffer, "\t", pugi::format_default, pugi::encoding_utf8);
    }
    xmlattr::ReportDroppedChars();
    // The result of write() needs no check here: QSaveFile remembers a write error and commit()
    // then returns false.
    objFile.write(objBuffer.Data());
    if (!objFile.commit()) {
        qDebug().noquote() << "Save File Failed: " + strPath << objFile.errorString();
        return GetMsgText(338);
    }
    return QString(RESULT_OK);
}

// On false baData keeps its former content, since it is assigned only after the document is
// complete.
bool ExportDeviceTemplateData(quint32 nDeviceID, const TMPL_ATTACH_S &stAttach, QByteArray &baData)
{
    DEVICE_PARA_S stCfg;
    if (!GetDeviceCfg(nDeviceID, stCfg))
        return false;
    CXMLBuffer objBuffer;
    pugi::xml_document objDoc;
    BuildTemplate(objDoc, stCfg, &stAttach);
    objDoc.save(objBuffer, "\t", pugi::format_default, pugi::encoding_utf8);
    xmlattr::ReportDroppedChars();
    baData = objBuffer.TakeData();
    return true;
}

QString ImportDeviceTemplateFile(quint32 nDeviceID, const QString &strPath)
{
    // Lets an unknown device fail before the file is opened. LoadTemplate asks again, because the
    // bytes import relies on it for this check.
    if (!IsDeviceCfgExist(nDeviceID))
        return GetMsgText(339);

    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Error: Failed to parse cfg file:" << objFile.errorString();
        return GetMsgText(339) + objFile.errorString();
    }
    if (objFile.size() > MAX_TEMPLATE_BYTES)
        return GetMsgText(339) + QStringLiteral("File too large");
    // Reads one byte past the limit so that LoadTemplate can still notice an excess the size check
    // missed, as when the file grows in between. A file grown to 40 MiB yields 33554433 bytes here
    // and comes back as TooLarge.
    const QByteArray baData = objFile.read(MAX_TEMPLATE_BYTES + 1);

    TMPL_DOC_S stTmpl;
    switch (LoadTemplate(nDeviceID, baData, stTmpl)) {
    case TMPL_LOAD_EN::Ok:
        ApplyTemplate(nDeviceID, stTmpl);
        return QString(RESULT_OK);
    case TMPL_LOAD_EN::UnknownDevice:
        return GetMsgText(339);
    case TMPL_LOAD_EN::TooLarge:
        return GetMsgText(339) + QStringLiteral("File too large");
    case TMPL_LOAD_EN::ParseFailed:
        return GetMsgText(339) + stTmpl.strReason;
    case TMPL_LOAD_EN::RepeatedDataID:
        return GetMsgText(MSG_REPEATED_DATA_ID) + QString::number(stTmpl.nRepeatedID);
    // These two share message 340 below; the other failures return their own text above.
    case TMPL_LOAD_EN::NoDevice:
    case TMPL_LOAD_EN::TooManyDataPoints:
        break;
    }
    return GetMsgText(340);
}

bool ImportDeviceTemplateData(quint32 nDeviceID, const QByteArray &baData, QString *pReason)
{
    TMPL_DOC_S stTmpl;
    const TMPL_LOAD_EN enLoad = LoadTemplate(nDeviceID, baData, stTmpl);
    if (enLoad == TMPL_LOAD_EN::RepeatedDataID && pReason != nullptr)
        *pReason = GetMsgText(MSG_REPEATED_DATA_ID) + QString::number(stTmpl.nRepeatedID);
    if (enLoad != TMPL_LOAD_EN::Ok)
        return false;
    ApplyTemplate(nDeviceID, stTmpl);
    return true;
}

QString ImportDeviceCfgNode(quint32 nDeviceID, const pugi::xml_node &objDevice)
{
    DEVICE_PARA_S stTmplCfg;
    ReadDeviceAttrs(objDevice, stTmplCfg);
    DEVICE_PARA_S stStored;
    // With an unknown device or a different type this block is skipped, and only the data points
    // are read from the template.
    if (GetDeviceCfg(nDeviceID, stStored) && stTmplCfg.DeviceType == stStored.DeviceType) {
        // The device keeps who and where it is and takes everything else.
        stTmplCfg.ID = stStored.ID;
        stTmplCfg.Name = stStored.Name;
        stTmplCfg.Addr = stStored.Addr;
        stTmplCfg.PORTS = stStored.PORTS;
        // The binding is neither kept nor taken from the template: both fields are reset, so a
        // device that was bound loses its binding on import. Learn, in contrast, keeps the stored
        // value.
        stTmplCfg.BindMode = 0;
        stTmplCfg.BindDeviceID = 0;
        stTmplCfg.Learn = stStored.Learn;
        SetDeviceCfg(stTmplCfg);
    }
    ReadDeviceDataCfgs(nDeviceID, objDevice.child("DATA_LIST"));
    return QString(RESULT_OK);
}
