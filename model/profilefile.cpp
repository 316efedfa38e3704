#include "model/profilefile.h"

#include "app/msgtable.h"
#include "app/platform/secretprotect.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "model/portparastore.h"
#include "model/profileelements.h"
#include "model/profileflowpath.h"
#include "model/profilescanner.h"
#include "model/profiletext.h"
#include "model/profilevaluebound.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "model/storecontainers.h"
#include "model/xmlattrtable.h"
#include "model/xmlbuffer.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace store;

namespace {

// A large profile's devices are read by up to this many threads, each
// taking at least this many devices.
constexpr int MAX_STAGING_THREADS = 4;
constexpr int DEVICES_PER_STAGING_THREAD = 8;

constexpr int MSG_VALUE_TOO_LONG_ELEMENT = 1170;
constexpr int MSG_VALUE_TOO_LONG_ATTRIBUTE = 1171;
constexpr int MSG_VALUE_TOO_LONG_BYTES = 1172;
constexpr int MSG_IMPORT_STOPPED = 1173;

// GUI thread only, like ConfigFile itself.
bool g_bProjectFromConfigFile = true;
// The folder of the file the project was last loaded from or written to,
// whose profile names a flow in it by a relative path. GUI thread only (the
// baseline thread reads it, and every writer waits for that thread).
QString g_strProfileDir;

// A load a quit request cut short: the store is as it was.
QString StoppedText(const QString &strPath)
{
    qDebug().noquote() << "Import Profile Stopped:" << strPath;
    return GetMsgText(341) + GetMsgText(MSG_IMPORT_STOPPED) + strPath;
}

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

// Marks where the devices go in the printed frame of the document; a
// processing instruction cannot come out of any attribute text.
const char DEVICES_MARK[] = "\t\t<?korvant-devices?>\n";

void SaveDocument(const pugi::xml_document &objDoc, pugi::xml_writer &objWriter)
{
    objDoc.save(objWriter, "\t", pugi::format_default, pugi::encoding_utf8);
}

// Every secret the store holds got its sealed form while the sections were
// written; a secret without one would be written empty and lost.
bool ProjectSecretsSealed()
{
    {
        QMutexLocker objLock(&PortCfgMutex());
        for (const NET_LINK_PARA_S &stNet : qAsConst(GetNetLinkCfgs())) {
            if ((IsNetTextSet(stNet.SessionKey) && stNet.SessionKeyp.isEmpty())
                || (!stNet.TlsKeyPass.isEmpty() && stNet.TlsKeyPassp.isEmpty()))
                return false;
        }
    }
    QMutexLocker objLock(&g_mtxMqttLink);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(g_lstMqttLink)) {
        if (!stLink.psw.isEmpty() && stLink.pswdp.isEmpty())
            return false;
    }
    return true;
}

QString g_strSaveError;

// What the look over the file's bytes found, or a document being written
// holds, as the reason the user reads.
QString OversizeText(const PROFILE_OVERSIZE_S &stFound)
{
    QString strText = GetMsgText(MSG_VALUE_TOO_LONG_ELEMENT) + stFound.strElement;
    if (!stFound.strAttribute.isEmpty())
        strText += GetMsgText(MSG_VALUE_TOO_LONG_ATTRIBUTE) + stFound.strAttribute;
    return strText + GetMsgText(MSG_VALUE_TOO_LONG_BYTES) + QString::number(stFound.nBytes) + " / "
         + QString::number(MAX_PROFILE_VALUE_BYTES) + ". ";
}

// A text over the bound was set while objTop's document was built: the
// profile is not written (it would not open again), and the user is told
// which value it is.
bool RefuseOversizedValue(const pugi::xml_node &objTop)
{
    PROFILE_OVERSIZE_S stFound;
    objTop.find_node([&stFound](const pugi::xml_node &objNode) {
        for (const pugi::xml_attribute &objAttr : objNode.attributes()) {
            const qint64 nBytes = qint64(std::strlen(objAttr.value()));
            if (nBytes > MAX_PROFILE_VALUE_BYTES) {
                stFound = {true, false, QString::fromUtf8(objNode.name()), QString::fromUtf8(objAttr.name()), nBytes};
                return true;
            }
        }
        return false;
    });
    g_strSaveError = OversizeText(stFound);
    qDebug().noquote() << "Save Profile Refused:" << g_strSaveError;
    return false;
}

// Writes the profile section by section and device by device, each device
// printed from a small document of its own at its depth, so the bytes are
// those of the whole document printed at once without ever holding it.
// fnGoOn is asked between devices; false ends the writing there. False when
// a secret could not be sealed (then nothing at all was written) or a value
// is longer than a profile may hold (what was written is to be dropped).
// Without bWithFoundPorts the serial ports a scan added and nobody changed
// are left out (the modified test: looking at the machine's ports changes no
// project).
bool StreamProfile(pugi::xml_writer &objWriter, const QString &strProfileDir, const std::function<bool()> &fnGoOn,
                   bool bWithFoundPorts = true)
{
    QList<DEVICE_PARA_S> lstDevices;
    QByteArray baFrame;
    xmlattr::TakeDroppedCharCount();
    xmlattr::TakeOversizedText();
    {
        pugi::xml_document objDoc;
        pugi::xml_node objRoot = objDoc.append_child(PROFILE_ROOT_NAME);
        xmlattr::SetText(objRoot.append_attribute("fwpath"), FlowPathForProfile(g_strFlowFilePath, strProfileDir));
        WritePortList(objRoot, bWithFoundPorts);
        WriteMqttLinks(objRoot);
        WriteCurveCfgs(objRoot);
        WriteHisDataCfgs(objRoot);
        WriteAlarmList(objRoot);
        WriteSysData(objRoot);
        pugi::xml_node objDeviceList = objRoot.append_child("DEVICE_LIST");
        GetDeviceCfgs(lstDevices);
        if (!lstDevices.isEmpty())
            objDeviceList.append_child(pugi::node_pi).set_name("korvant-devices");
        if (xmlattr::TakeOversizedText())
            return RefuseOversizedValue(objDoc);
        CXMLBuffer objFrame;
        SaveDocument(objDoc, objFrame);
        baFrame = objFrame.TakeData();
    }
    if (!ProjectSecretsSealed()) {
        g_strSaveError = GetMsgText(1129) + SecretKeyFilePath();
        qDebug().noquote() << "Save Profile Refused:" << g_strSaveError;
        return false;
    }

    const int nMark = lstDevices.isEmpty() ? -1 : baFrame.indexOf(DEVICES_MARK);
    if (nMark < 0) {
        objWriter.write(baFrame.constData(), size_t(baFrame.size()));
        xmlattr::ReportDroppedChars();
        return true;
    }
    objWriter.write(baFrame.constData(), size_t(nMark));
    pugi::xml_document objDeviceDoc;
    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices)) {
        if (fnGoOn && !fnGoOn())
            return true;
        objDeviceDoc.reset();
        WriteDeviceCfg(objDeviceDoc, stDevice, nullptr);
        // What came before is not kept: every caller drops a refused write.
        if (xmlattr::TakeOversizedText())
            return RefuseOversizedValue(objDeviceDoc);
        objDeviceDoc.first_child().print(objWriter, "\t", pugi::format_default, pugi::encoding_utf8, 2);
    }
    xmlattr::ReportDroppedChars();
    const int nTail = nMark + int(sizeof(DEVICES_MARK)) - 1;
    objWriter.write(baFrame.constData() + nTail, size_t(baFrame.size() - nTail));
    return true;
}

// Writes the store into an open file and commits it; a refused or failed
// write leaves the old file as it was.
bool WriteProfileToFile(QSaveFile &objFile)
{
    CSaveFileWriter objWriter(objFile);
    if (!StreamProfile(objWriter, QFileInfo(objFile.fileName()).absolutePath(), {})) {
        objFile.cancelWriting();
        return false;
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
        || !IsEmptyLocked(g_mtxHisData, g_mapHisData) || !GetFlowFilePath().isEmpty();
}

} // namespace

bool WriteProfile(CXMLBuffer *pBuffer, const QString &strPath)
{
    g_strSaveError.clear();
    if (pBuffer)
        return StreamProfile(*pBuffer, g_strProfileDir, {});
    QSaveFile objFile(strPath);
    if (!OpenForSaving(objFile) || !WriteProfileToFile(objFile))
        return false;
    KeepFoundComPorts();
    return true;
}

QString GetProfileSaveError()
{
    return g_strSaveError;
}

namespace {

// Fills the store from a parsed document (the store was emptied first).
// pStaged holds the devices when they were read in pieces; else they are
// read from the document's DEVICE_LIST.
void ApplyProfile(const pugi::xml_node &objRoot, QVector<STAGED_DEVICE_S> *pStaged)
{
    g_strFlowFilePath = QString::fromUtf8(objRoot.attribute("fwpath").value());
    if (const pugi::xml_node objNode = objRoot.child("PORT_LIST"))
        ReadPortList(objNode);
    if (pStaged != nullptr)
        CommitStagedDevices(*pStaged);
    else if (const pugi::xml_node objNode = objRoot.child("DEVICE_LIST"))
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
}

// Reads the profile one device at a time: the document without the
// devices' content, then each DEVICE element in a small document of its
// own, all into staged records; the store changes only when every piece
// was read. False, with the store untouched, on anything unexpected: the
// caller then reads the whole document, whose verdict and messages are
// the reference.
// Lets the kernel drop the mapped file's pages in [nBegin, nEnd) from this
// process: they were read and are not needed again, and a large file would
// otherwise stay resident as a whole while the records are built. (The
// pages the layout scan read stay until their device is read: dropping them
// earlier would only read them in again.)
void ReleaseMappedRange(const char *pData, qint64 nBegin, qint64 nEnd)
{
    static const qint64 s_nPage = sysconf(_SC_PAGESIZE);
    const qint64 nFirst = (nBegin + s_nPage - 1) / s_nPage * s_nPage;
    const qint64 nLast = nEnd / s_nPage * s_nPage;
    if (nLast > nFirst)
        madvise(const_cast<char *>(pData) + nFirst, size_t(nLast - nFirst), MADV_DONTNEED);
}

enum PIECES_EN
{
    PIECES_DONE,
    PIECES_NOT_READ,    // not in the layout the pieces need: read the whole document
    PIECES_STOPPED,     // a quit request came first; the store is as it was
};

PIECES_EN ImportInPieces(const char *pData, qint64 nSize)
{
    const PROFILE_LAYOUT_S stLayout = ScanProfileLayout(pData, nSize);
    if (IsStopOrQuitRequested())
        return PIECES_STOPPED;
    if (!stLayout.bChunked)
        return PIECES_NOT_READ;

    pugi::xml_document objFrame;
    {
        QByteArray baFrame;
        baFrame.reserve(int(nSize - (stLayout.nListContentEnd - stLayout.nListContentBegin)));
        baFrame.append(pData, int(stLayout.nListContentBegin));
        baFrame.append(pData + stLayout.nListContentEnd, int(nSize - stLayout.nListContentEnd));
        if (!objFrame.load_buffer(baFrame.constData(), size_t(baFrame.size()), pugi::parse_default,
                                  pugi::encoding_utf8))
            return PIECES_NOT_READ;
    }
    const pugi::xml_node objRoot = objFrame.child(PROFILE_ROOT_NAME);
    if (!objRoot)
        return PIECES_NOT_READ;

    // The devices are read side by side, each in a small document of its
    // own, into their places in file order.
    const int nDevices = stLayout.vecDevices.size();
    QVector<STAGED_DEVICE_S> vecDevices(nDevices);
    STAGED_DEVICE_S *pStaged = vecDevices.data();
    std::atomic<int> nNext{0};
    std::atomic<bool> bFailed{false};
    std::atomic<bool> bStopped{false};
    // The calling thread may have been asked to stop as well as the program.
    const std::thread::id objCaller = std::this_thread::get_id();
    const auto stageDevices = [&] {
        pugi::xml_document objPiece;
        for (int i = nNext.fetch_add(1); i < nDevices && !bFailed.load() && !bStopped.load(); i = nNext.fetch_add(1)) {
            if (std::this_thread::get_id() == objCaller ? IsStopOrQuitRequested() : IsProgramQuitRequested()) {
                bStopped = true;
                return;
            }
            const PROFILE_LAYOUT_S::RANGE_S &stRange = stLayout.vecDevices.at(i);
            if (!objPiece.load_buffer(pData + stRange.nBegin, size_t(stRange.nEnd - stRange.nBegin),
                                      pugi::parse_default, pugi::encoding_utf8)) {
                bFailed = true;
                return;
            }
            const pugi::xml_node objDevice = objPiece.first_child();
            if (!objDevice || std::strcmp(objDevice.name(), "DEVICE") != 0 || objDevice.next_sibling()) {
                bFailed = true;
                return;
            }
            pStaged[i] = StageDevice(objDevice);
            ReleaseMappedRange(pData, stRange.nBegin, stRange.nEnd);
        }
    };
    const int nThreads = std::max(1, std::min({MAX_STAGING_THREADS, QThread::idealThreadCount(),
                                               nDevices / DEVICES_PER_STAGING_THREAD}));
    std::vector<std::thread> vecThreads;
    for (int i = 1; i < nThreads; ++i)
        vecThreads.emplace_back(stageDevices);
    stageDevices();
    for (std::thread &objThread : vecThreads)
        objThread.join();
    if (bStopped.load() || IsStopOrQuitRequested())
        return PIECES_STOPPED;
    if (bFailed.load())
        return PIECES_NOT_READ;

    ClearProjectCfg();
    ApplyProfile(objRoot, &vecDevices);
    return PIECES_DONE;
}

// The mapped file: its values looked over, then its devices read in pieces.
// The text ImportProfile returns ("OK" among them); empty when the file must
// be read whole instead.
QString ImportMapped(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly) || objFile.size() <= 0)
        return QString();
    uchar *pMap = objFile.map(0, objFile.size());
    if (pMap == nullptr)
        return QString();
    const char *pData = reinterpret_cast<const char *>(pMap);
    QString strResult;
    // What was looked over leaves the process (a file of hundreds of
    // megabytes would stay resident whole); the pieces read it again.
    qint64 nReleased = 0;
    const PROFILE_OVERSIZE_S stOversize =
        FindOversizedValue(pData, objFile.size(), MAX_PROFILE_VALUE_BYTES, [pData, &nReleased](qint64 nPassed) {
            ReleaseMappedRange(pData, nReleased, nPassed);
            nReleased = nPassed;
        });
    if (stOversize.bStopped) {
        strResult = StoppedText(strPath);
    } else if (stOversize.bFound) {
        strResult = GetMsgText(341) + OversizeText(stOversize) + strPath;
        qDebug().noquote() << "Error: Failed to parse cfg file:" << OversizeText(stOversize);
    } else {
        const PIECES_EN enPieces = ImportInPieces(pData, objFile.size());
        if (enPieces == PIECES_STOPPED)
            strResult = StoppedText(strPath);
        else if (enPieces == PIECES_DONE)
            strResult = QString(RESULT_OK);
    }
    objFile.unmap(pMap);
    // The project replaced and the pieces parsed leave much freed heap
    // behind; it goes back to the system rather than staying resident.
    malloc_trim(0);
    return strResult;
}

} // namespace

namespace {

// Hashes what is written.
class CDigestWriter : public pugi::xml_writer
{
public:
    void write(const void *pData, size_t nSize) override
    {
        m_objHash.addData(static_cast<const char *>(pData), int(nSize));
    }
    QByteArray Result() const { return m_objHash.result(); }

private:
    QCryptographicHash m_objHash{QCryptographicHash::Sha1};
};

// What the program writes for the project as it came from its file or last
// went to it, as a digest: the modified test compares the project of now
// with that, never with the file's bytes, so a file another program (or an
// older one) wrote counts as changed only once the user changes something.
QByteArray g_objBaseline;
// A baseline still being taken in a thread of its own (at start-up).
std::unique_ptr<QThread> g_pBaselineThread;

// The digest of the document the store gives now; empty when it cannot be
// written (a secret that cannot be sealed).
QByteArray ProjectDigest()
{
    CDigestWriter objDigest;
    if (!StreamProfile(objDigest, g_strProfileDir, [] { return !IsStopOrQuitRequested(); }, false))
        return QByteArray();
    return objDigest.Result();
}

void TakeBaseline()
{
    WaitProfileBaseline();
    g_objBaseline = ProjectDigest();
}

// Just written, the file holds what the program writes for the project:
// its bytes are the base, without writing the project a second time.
void TakeBaselineOfWritten(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        TakeBaseline();
        return;
    }
    QCryptographicHash objHash(QCryptographicHash::Sha1);
    objHash.addData(&objFile);
    g_objBaseline = objHash.result();
}

QString ImportProfileFile(const QString &strPath);

} // namespace

QString ImportProfile(const QString &strPath, bool bBaselineInThread)
{
    WaitProfileBaseline();
    const QString strResult = ImportProfileFile(strPath);
    if (strResult != RESULT_OK)
        return strResult;
    g_strProfileDir = QFileInfo(strPath).absolutePath();
    g_strFlowFilePath = FlowPathFromProfile(g_strFlowFilePath, g_strProfileDir);
    if (!bBaselineInThread) {
        TakeBaseline();
        return strResult;
    }
    g_pBaselineThread.reset(QThread::create([] { g_objBaseline = ProjectDigest(); }));
    g_pBaselineThread->start();
    return strResult;
}

void WaitProfileBaseline()
{
    if (!g_pBaselineThread)
        return;
    g_pBaselineThread->wait();
    g_pBaselineThread.reset();
}

namespace {

QString ImportProfileFile(const QString &strPath)
{
    const QString strMapped = ImportMapped(strPath);
    if (!strMapped.isEmpty()) {
        if (strMapped == RESULT_OK)
            qDebug().noquote() << "Import Profile:" << strPath;
        return strMapped;
    }

    // The parser sizes its buffer from the end offset of what it opened: a
    // folder reports a nonsense size (an allocation of exabytes) and a pipe
    // or device none at all, so only a regular file goes to it.
    const QFileInfo objInfo(strPath);
    if (objInfo.exists() && !objInfo.isFile()) {
        const QString strReason = QStringLiteral("Not a regular file");
        qDebug().noquote() << "Error: Failed to parse cfg file:" << strReason << strPath;
        return GetMsgText(341) + strReason + strPath;
    }
    pugi::xml_document objDoc;
    const pugi::xml_parse_result objResult =
        objDoc.load_file(QFile::encodeName(strPath).constData(), pugi::parse_default, pugi::encoding_utf8);
    if (!objResult) {
        qDebug().noquote() << "Error: Failed to parse cfg file:" << objResult.description();
        return GetMsgText(341) + QString::fromUtf8(objResult.description()) + strPath;
    }
    if (IsStopOrQuitRequested())
        return StoppedText(strPath);
    // A well-formed file of another kind must not replace the open project.
    const pugi::xml_node objRoot = objDoc.child(PROFILE_ROOT_NAME);
    if (!objRoot) {
        const QString strReason = QStringLiteral("No root element Korvant");
        qDebug().noquote() << "Error: Failed to parse cfg file:" << strReason;
        return GetMsgText(341) + strReason + strPath;
    }

    ClearProjectCfg();
    ApplyProfile(objRoot, nullptr);
    qDebug().noquote() << "Import Profile:" << strPath;
    return QString(RESULT_OK);
}

} // namespace

namespace {

// How many names beside a profile a flow taken along tries.
constexpr int MAX_FLOW_COPY_NAMES = 100;

bool HoldsBytes(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    return objFile.size() == objBytes.size() && objFile.open(QIODevice::ReadOnly) && objFile.readAll() == objBytes;
}

// Saved into another folder, the project takes along the flow that lay in
// the folder it came from: a copy beside the new profile, named after it,
// becomes the project's flow, so that folder holds the whole project and
// the two projects do not edit one flow. A file of that name holding
// something else is left alone (the next name is tried); one holding the
// same bytes is used as it is. A flow kept elsewhere stays where it is.
// Returns the copy made, for the caller to take back when the profile
// cannot be written; empty when none was made.
QString TakeFlowAlong(const QString &strProfile)
{
    const QString strFlow = g_strFlowFilePath;
    if (!LiesInFolder(strFlow, g_strProfileDir) || LiesInFolder(strFlow, QFileInfo(strProfile).absolutePath())
        || !QFileInfo(strFlow).isFile())
        return QString();
    QFile objFlow(strFlow);
    if (!objFlow.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Flow Not Taken Along:" << strFlow << objFlow.errorString();
        return QString();
    }
    const QByteArray objBytes = objFlow.readAll();
    for (int nTry = 1; nTry <= MAX_FLOW_COPY_NAMES; ++nTry) {
        const QString strCopy = FlowCopyName(strProfile, nTry);
        if (QFileInfo::exists(strCopy)) {
            if (!HoldsBytes(strCopy, objBytes))
                continue;
            g_strFlowFilePath = strCopy;
            return QString();
        }
        QSaveFile objCopy(strCopy);
        if (!objCopy.open(QIODevice::WriteOnly) || objCopy.write(objBytes) != objBytes.size() || !objCopy.commit()) {
            qDebug().noquote() << "Flow Not Taken Along:" << strCopy << objCopy.errorString();
            return QString();
        }
        qDebug().noquote() << "Flow Taken Along:" << strFlow << "->" << strCopy;
        g_strFlowFilePath = strCopy;
        return strCopy;
    }
    return QString();
}

} // namespace

QString CreateNewProfile(const QString &strPath)
{
    // The file is checked before the open project is given up.
    QSaveFile objFile(strPath);
    if (!OpenForSaving(objFile))
        return GetMsgText(338);
    WaitProfileBaseline();
    ClearProjectCfg();
    if (!WriteProfileToFile(objFile))
        return GetMsgText(338);
    g_strProfileDir = QFileInfo(strPath).absolutePath();
    TakeBaselineOfWritten(strPath);
    return QString(RESULT_OK);
}

bool SaveProfileToFile(const QString &strPath)
{
    WaitProfileBaseline();
    const QString strFlowBefore = g_strFlowFilePath;
    const QString strFlowCopy = TakeFlowAlong(strPath);
    if (!WriteProfile(nullptr, strPath)) {
        if (!strFlowCopy.isEmpty())
            QFile::remove(strFlowCopy);
        g_strFlowFilePath = strFlowBefore;
        return false;
    }
    g_strProfileDir = QFileInfo(strPath).absolutePath();
    TakeBaselineOfWritten(strPath);
    return true;
}

bool IsProfileModified()
{
    WaitProfileBaseline();
    if (!g_bProjectFromConfigFile || g_stSysPara.ConfigFile.isEmpty() || !QFileInfo(g_stSysPara.ConfigFile).isFile())
        return HoldsUserContent();
    const QByteArray objNow = ProjectDigest();
    return objNow.isEmpty() || objNow != g_objBaseline;
}

bool IsProjectFromConfigFile()
{
    return g_bProjectFromConfigFile;
}

void SetProjectFromConfigFile(bool bFromFile)
{
    g_bProjectFromConfigFile = bFromFile;
}
