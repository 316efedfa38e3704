#include "model/profilefile.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/profileelements.h"
#include "model/projectstore.h"
#include "model/storecontainers.h"
#include "model/xmlattrtable.h"
#include "model/xmlbuffer.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <cstring>

using namespace store;

namespace {

constexpr int COMPARE_BLOCK_BYTES = 2048;

const char ROOT_NAME[] = "Korvant";

// Streams the document into a file that replaces the old one only when
// every byte was written.
class CSaveFileWriter : public pugi::xml_writer
{
public:
    explicit CSaveFileWriter(QSaveFile &objFile) : m_objFile(objFile) {}

    void write(const void *pData, size_t nSize) override
    {
        m_objFile.write(static_cast<const char *>(pData), qint64(nSize));
    }

private:
    QSaveFile &m_objFile;
};

bool OpenForSaving(QSaveFile &objFile)
{
    if (objFile.open(QIODevice::WriteOnly))
        return true;
    qDebug().noquote() << "Open File Failed: " + objFile.fileName() << objFile.errorString();
    return false;
}

void BuildProfile(pugi::xml_document &objDoc)
{
    pugi::xml_node objRoot = objDoc.append_child(ROOT_NAME);
    xmlattr::SetText(objRoot.append_attribute("fwpath"), g_strFlowFilePath);
    WritePortList(objRoot);
    WriteMqttLinks(objRoot);
    WriteCurveCfgs(objRoot);
    WriteHisDataCfgs(objRoot);
    WriteAlarmList(objRoot);
    WriteSysData(objRoot);

    pugi::xml_node objDeviceList = objRoot.append_child("DEVICE_LIST");
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices))
        WriteDeviceCfg(objDeviceList, stDevice, nullptr);
}

void SaveDocument(const pugi::xml_document &objDoc, pugi::xml_writer &objWriter)
{
    objDoc.save(objWriter, "\t", pugi::format_default, pugi::encoding_utf8);
}

// Writes the store into an open file and commits it.
bool WriteProfileToFile(QSaveFile &objFile)
{
    {
        pugi::xml_document objDoc;
        BuildProfile(objDoc);
        CSaveFileWriter objWriter(objFile);
        SaveDocument(objDoc, objWriter);
    }
    if (objFile.commit())
        return true;
    qDebug().noquote() << "Save File Failed: " + objFile.fileName() << objFile.errorString();
    return false;
}

template <typename Container>
bool IsEmptyLocked(QMutex &objMutex, const Container &objContainer)
{
    QMutexLocker objLock(&objMutex);
    return objContainer.isEmpty();
}

// Whether the project holds anything the user made. Serial channels come
// from the port scan by themselves; MQTT links and curves are not counted.
bool HoldsUserContent()
{
    bool bNetEmpty = false;
    {
        QMutexLocker objLock(&PortCfgMutex());
        bNetEmpty = GetNetLinkCfgs().isEmpty();
    }
    return !IsEmptyLocked(g_mtxDeviceCfg, g_lstDeviceCfg) || !bNetEmpty
        || !IsEmptyLocked(g_mtxAlarmCfg, g_mapAlarmCfg) || !IsEmptyLocked(g_mtxSelfCmd, g_hashSelfCmd)
        || !g_lstAlarmType.isEmpty() || !g_lstChipCfg.isEmpty() || !g_lstPageCfg.isEmpty()
        || !IsEmptyLocked(g_mtxHisData, g_mapHisData);
}

} // namespace

bool WriteProfile(CXMLBuffer *pBuffer, const QString &strPath)
{
    if (pBuffer) {
        pugi::xml_document objDoc;
        BuildProfile(objDoc);
        SaveDocument(objDoc, *pBuffer);
        return true;
    }
    QSaveFile objFile(strPath);
    return OpenForSaving(objFile) && WriteProfileToFile(objFile);
}

QString ImportProfile(const QString &strPath)
{
    pugi::xml_document objDoc;
    const pugi::xml_parse_result objResult =
        objDoc.load_file(QFile::encodeName(strPath).constData(), pugi::parse_default, pugi::encoding_utf8);
    if (!objResult) {
        qDebug().noquote() << "Error: Failed to parse cfg file:" << objResult.description();
        return GetMsgText(341) + QString::fromUtf8(objResult.description()) + strPath;
    }
    // A well-formed file of another kind must not replace the open project.
    const pugi::xml_node objRoot = objDoc.child(ROOT_NAME);
    if (!objRoot) {
        const QString strReason = QStringLiteral("No root element Korvant");
        qDebug().noquote() << "Error: Failed to parse cfg file:" << strReason;
        return GetMsgText(341) + strReason + strPath;
    }

    ClearProjectCfg();
    g_strFlowFilePath = QString::fromUtf8(objRoot.attribute("fwpath").value());
    if (const pugi::xml_node objNode = objRoot.child("PORT_LIST"))
        ReadPortList(objNode);
    if (const pugi::xml_node objNode = objRoot.child("DEVICE_LIST"))
        ReadDeviceList(objNode);
    if (const pugi::xml_node objNode = objRoot.child("MQTT"))
        ReadMqttLinks(objNode);
    if (const pugi::xml_node objNode = objRoot.child("CURVE"))
        ReadCurveCfgs(objNode);
    if (const pugi::xml_node objNode = objRoot.child("HISDATA"))
        ReadHisDataCfgs(objNode);
    if (const pugi::xml_node objNode = objRoot.child("ALARM_LIST"))
        ReadAlarmList(objNode);
    if (const pugi::xml_node objNode = objRoot.child("SYS_DATA"))
        ReadSysData(objNode);

    qDebug().noquote() << "Import Profile:" << strPath;
    return QString(RESULT_OK);
}

QString CreateNewProfile(const QString &strPath)
{
    // The file is checked before the open project is given up.
    QSaveFile objFile(strPath);
    if (!OpenForSaving(objFile))
        return GetMsgText(338);
    ClearProjectCfg();
    return WriteProfileToFile(objFile) ? QString(RESULT_OK) : GetMsgText(338);
}

bool SaveProfileToFile(const QString &strPath)
{
    return WriteProfile(nullptr, strPath);
}

bool IsProfileModified()
{
    QFile objFile(g_stSysPara.ConfigFile);
    if (g_stSysPara.ConfigFile.isEmpty() || !objFile.open(QIODevice::ReadOnly))
        return HoldsUserContent();

    CXMLBuffer objBuffer;
    WriteProfile(&objBuffer);
    const QByteArray &baBuilt = objBuffer.Data();
    if (objFile.size() != baBuilt.size())
        return true;

    QByteArray baBlock(COMPARE_BLOCK_BYTES, '\0');
    for (qint64 nOffset = 0; nOffset < baBuilt.size();) {
        const qint64 nWant = qMin<qint64>(COMPARE_BLOCK_BYTES, baBuilt.size() - nOffset);
        const qint64 nRead = objFile.read(baBlock.data(), nWant);
        if (nRead <= 0)
            return true;
        if (std::memcmp(baBlock.constData(), baBuilt.constData() + nOffset, size_t(nRead)) != 0)
            return true;
        nOffset += nRead;
    }
    return false;
}
