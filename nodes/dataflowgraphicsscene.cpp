#include "nodes/dataflowgraphicsscene.h"

#include "app/appfiles.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/threadstop.h"
#include "model/selectionstore.h"
#include "nodes/createcommand.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "nodes/flowfilefolder.h"
#include "nodes/graphload.h"
#include "nodes/nodedelegatemodelregistry.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QJsonArray>
#include <QMimeData>
#include <QPixmap>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUndoStack>

namespace QtNodes {

namespace {
const QString kDragPrefix = QStringLiteral("DRAG_CTRL");
// The file dialogs' filters, in the window's language.
constexpr int MSG_FLOW_FILTER = 1271;
constexpr int MSG_FIRST_SAVE_FILTER = 1272;
constexpr int kMsgAskSave = 969;
constexpr int kMsgAskSaveLeftOut = 1146;
constexpr int kMsgStillLoading = 1174;
constexpr int kMsgFlowNotFound = 1959;
// A load works in slices of this long between turns of the event loop; the
// first slice, in the call that loads, takes at least kFirstSliceItems
// items, so a flow of ordinary size is whole when that call returns.
constexpr qint64 kLoadSliceMs = 20;
constexpr int kFirstSliceItems = 2000;
// A file at least this large is parsed in a thread of its own.
constexpr int kParseAsideBytes = 1024 * 1024;
} // namespace

DataFlowGraphicsScene::DataFlowGraphicsScene(DataFlowGraphModel &objGraphModel, QObject *pParent)
    : BasicGraphicsScene(objGraphModel, pParent)
    , m_objDataModel(objGraphModel)
{
    connect(&objGraphModel, &DataFlowGraphModel::inPortDataWasSet, this,
            [this](NodeId nNodeId, PortType, PortIndex) { onNodeUpdated(nNodeId); }, Qt::DirectConnection);
    connect(&objGraphModel, &DataFlowGraphModel::siEmbeddedWidgetUpdated, this,
            &DataFlowGraphicsScene::onNodeUpdated, Qt::DirectConnection);
    m_pLoadTimer = new QTimer(this);
    m_pLoadTimer->setSingleShot(true);
    connect(m_pLoadTimer, &QTimer::timeout, this, [this] { runLoadSlice(false); });
}

// A parse under way reads only its own copy of the bytes; it is waited for
// so that no thread of the scene outlives the program's objects.
DataFlowGraphicsScene::~DataFlowGraphicsScene()
{
    disconnect(m_objParseDone);
    if (!m_pParseThread.isNull())
        m_pParseThread->wait();
}

QString DataFlowGraphicsScene::withFlowExtension(const QString &strPath)
{
    if (strPath.endsWith(QLatin1String("klcc"), Qt::CaseInsensitive))
        return strPath;
    return strPath + QLatin1String(".klcc");
}

QString DataFlowGraphicsScene::dragText(int nNodeTypeId)
{
    return kDragPrefix + QString::number(nNodeTypeId);
}

bool DataFlowGraphicsScene::askSaveIfModified(bool bWithCancel)
{
    bool bCancelled = false;
    // A file that could not be loaded is not on screen: an untouched empty
    // graph must not replace it; nor may part of a file still loading.
    if ((m_bLoadFailed && m_objDataModel.allNodeIds().isEmpty()) || isLoading())
        return false;
    const QString strPath = GetFlowFilePath();
    if (strPath.isEmpty()) {
        // A flow never saved: asked first, then offered a file; a Yes whose
        // file dialog was cancelled keeps the window open, like a Cancel.
        if (m_objDataModel.allNodeIds().isEmpty())
            return false;
        const QString strQuestion = GetMsgText(kMsgAskSave);
        const bool bYes = bWithCancel ? AskYesNoCancel(strQuestion, &bCancelled) : AskYesNo(strQuestion);
        if (!bYes || bCancelled)
            return bCancelled;
        return !save() && bWithCancel;
    }
    if (!QFileInfo(strPath).isFile()) {
        save();
        return false;
    }
    // A file with items the graph left out differs from it however untouched.
    if (!m_bItemsLeftOut && graphDigest(serializeGraph(m_objDataModel)) == m_objSavedDigest)
        return false;
    const QString strQuestion = GetMsgText(m_bItemsLeftOut ? kMsgAskSaveLeftOut : kMsgAskSave);
    const bool bYes = bWithCancel ? AskYesNoCancel(strQuestion, &bCancelled) : AskYesNo(strQuestion);
    if (bYes && !bCancelled)
        save();
    return bCancelled;
}

void DataFlowGraphicsScene::loadBytes(const QByteArray &objBytes)
{
    m_objLoadClock.start();
    qDebug() << "Flow Loading:" << objBytes.size() << "bytes";
    emit loadingChanged(true);
    if (objBytes.size() < kParseAsideBytes) {
        startLoad(parseFlowJson(objBytes), true);
        return;
    }
    // A large file is parsed in a thread of its own (a second or more for
    // 100,000 nodes): the window goes on meanwhile and hears a quit. The
    // thread deletes itself; a load abandoned meanwhile drops its result.
    auto pResult = std::make_shared<FlowJson>();
    QThread *pThread = QThread::create([objBytes, pResult] { *pResult = parseFlowJson(objBytes); });
    connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    m_objParseDone = connect(pThread, &QThread::finished, this, [this, pResult] {
        m_bParsing = false;
        startLoad(*pResult, false);
    });
    m_pParseThread = pThread;
    m_bParsing = true;
    pThread->start();
}

void DataFlowGraphicsScene::startLoad(const FlowJson &objJson, bool bFirstSliceNow)
{
    QJsonObject objGraph;
    QString strError;
    if (!graphObjectOf(objJson, objGraph, strError)) {
        m_bLoadFailed = true;
        m_bItemsLeftOut = false;
        noteGraphAsSaved();
        emit loadingChanged(false);
        emit sceneLoaded();
        return;
    }
    m_pLoad = std::make_unique<GraphLoad>(m_objDataModel, objGraph);
    qDebug() << "Flow Parsed:" << objGraph.value("nodes").toArray().size() << "nodes in" << m_objLoadClock.elapsed()
             << "ms";
    runLoadSlice(bFirstSliceNow);
}

void DataFlowGraphicsScene::runLoadSlice(bool bFirst)
{
    QElapsedTimer objSlice;
    objSlice.start();
    int nItems = 0;
    const GraphLoad::State enState = m_pLoad->run([&] {
        if (IsStopOrQuitRequested())
            return true;
        return (!bFirst || ++nItems > kFirstSliceItems) && objSlice.elapsed() >= kLoadSliceMs;
    });
    if (enState == GraphLoad::State::Running) {
        // The program is ending: the part loaded stays as it is, never saved.
        if (!IsStopOrQuitRequested())
            m_pLoadTimer->start(0);
        return;
    }
    const FlowLoadResult objResult = reportGraphLoad(*m_pLoad);
    m_pLoad.reset();
    qDebug() << "Flow Loaded:" << m_objDataModel.allNodeIds().size() << "nodes in" << m_objLoadClock.elapsed() << "ms";
    m_bLoadFailed = !objResult.bLoaded;
    m_bItemsLeftOut = !objResult.objLeftOut.isEmpty();
    noteGraphAsSaved();
    emit loadingChanged(false);
    emit sceneLoaded();
}

void DataFlowGraphicsScene::stopLoad()
{
    m_pLoadTimer->stop();
    if (!isLoading())
        return;
    disconnect(m_objParseDone);
    m_bParsing = false;
    m_pLoad.reset();
    emit loadingChanged(false);
}

bool DataFlowGraphicsScene::refusedWhileLoading() const
{
    if (!isLoading())
        return false;
    ShowToast(GetMsgText(kMsgStillLoading));
    return true;
}

void DataFlowGraphicsScene::newfile()
{
    askSaveIfModified(false);
    const QString strPath = PromptSaveFile(dialogParent(), GetMsgText(865), proposedFlowFilePath(), GetMsgText(MSG_FLOW_FILTER));
    if (strPath.isEmpty())
        return;
    if (QFileInfo::exists(strPath) && !AskYesNo(GetMsgText(968)))
        return;
    stopLoad();
    clearGraph();
    m_bLoadFailed = false;
    m_bItemsLeftOut = false;
    SetFlowFilePath(strPath);
    noteGraphAsSaved();
    emit sceneLoaded();
}

void DataFlowGraphicsScene::openfile()
{
    askSaveIfModified(false);
    const QString strCurrent = GetFlowFilePath();
    const QString strPath =
        PromptOpenFile(dialogParent(), GetMsgText(864),
                       strCurrent.isEmpty() ? QFileInfo(proposedFlowFilePath()).absolutePath() : strCurrent,
                       GetMsgText(MSG_FLOW_FILTER));
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return;
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "klcc file open failed:" << strPath << objFile.errorString();
        return;
    }
    SetFlowFilePath(strPath);
    stopLoad();
    clearGraph();
    loadBytes(objFile.readAll());
}

void DataFlowGraphicsScene::load()
{
    stopLoad();
    clearGraph();
    m_bLoadFailed = false;
    m_bItemsLeftOut = false;
    noteGraphAsSaved();
    const QString strPath = GetFlowFilePath();
    if (strPath.isEmpty())
        return;
    // The path comes from the profile and may point anywhere: a file there is
    // only read (a read-only one must load). A missing one is not made: the
    // project runs without its flow, and whoever runs it is told, also
    // without a display (a simulator whose flow was not copied with it).
    // Until a file loads, an untouched empty graph is not offered for saving.
    const QFileInfo objInfo(strPath);
    if (!objInfo.exists()) {
        m_bLoadFailed = true;
        qWarning().noquote() << "Flow file not found:" << strPath;
        ShowNotice(GetMsgText(kMsgFlowNotFound) + QDir::toNativeSeparators(strPath));
        return;
    }
    QFile objFile(strPath);
    if (!objInfo.isFile() || !objFile.open(QIODevice::ReadOnly)) {
        m_bLoadFailed = true;
        qDebug().noquote() << "klcc file open failed:" << strPath
                           << (objInfo.isDir() ? QStringLiteral("is a folder") : objFile.errorString());
        return;
    }
    loadBytes(objFile.readAll());
}

bool DataFlowGraphicsScene::writeFlowFile(const QString &strPath)
{
    // Written whole or not at all: a failed write leaves the old file as it was.
    QSaveFile objFile(strPath);
    const QByteArray objBytes = serializeGraph(m_objDataModel);
    if (objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) >= 0 && objFile.commit()) {
        m_bLoadFailed = false;
        m_bItemsLeftOut = false;
        m_objSavedDigest = graphDigest(objBytes);
        return true;
    }
    qWarning().noquote() << "Flow file not saved:" << strPath << objFile.errorString();
    ShowToast(GetMsgText(322) + ": " + strPath);
    return false;
}

bool DataFlowGraphicsScene::save()
{
    if (refusedWhileLoading())
        return false;
    QString strPath = GetFlowFilePath();
    if (strPath.isEmpty()) {
        if (m_objDataModel.allNodeIds().isEmpty())
            return false;
        strPath = PromptSaveFile(dialogParent(), GetMsgText(866), proposedFlowFilePath(), GetMsgText(MSG_FIRST_SAVE_FILTER));
        if (strPath.isEmpty())
            return false;
        strPath = withFlowExtension(strPath);
        SetFlowFilePath(strPath);
    }
    return writeFlowFile(strPath);
}

bool DataFlowGraphicsScene::saveas()
{
    if (refusedWhileLoading())
        return false;
    const QString strCurrent = GetFlowFilePath();
    QString strPath = PromptSaveFile(dialogParent(), GetMsgText(867),
                                     strCurrent.isEmpty() ? proposedFlowFilePath() : strCurrent, GetMsgText(MSG_FLOW_FILTER));
    if (strPath.isEmpty())
        return false;
    strPath = withFlowExtension(strPath);
    // A file that could not be written does not become the current one.
    if (!writeFlowFile(strPath))
        return false;
    SetFlowFilePath(strPath);
    return true;
}

void DataFlowGraphicsScene::noteGraphAsSaved()
{
    m_objSavedDigest = graphDigest(serializeGraph(m_objDataModel));
}

QByteArray DataFlowGraphicsScene::graphDigest(const QByteArray &objBytes)
{
    return QCryptographicHash::hash(objBytes, QCryptographicHash::Sha1);
}

QWidget *DataFlowGraphicsScene::dialogParent() const
{
    // Over the window that shows the graph, whole on its screen.
    const QList<QGraphicsView *> lstViews = views();
    return lstViews.isEmpty() ? nullptr : lstViews.first()->window();
}

QString DataFlowGraphicsScene::modelNameForDragText(const QString &strText) const
{
    QString strId = strText;
    if (strId.startsWith(kDragPrefix))
        strId.remove(0, kDragPrefix.size());
    const QHash<QString, QString> &objCategories = m_objDataModel.nodeRegistry()->modelCategories();
    for (auto it = objCategories.cbegin(); it != objCategories.cend(); ++it)
        if (it.value() == strId)
            return it.key();
    return QString();
}

Qt::DropAction DataFlowGraphicsScene::startNodeDrag(int nNodeTypeId)
{
    auto *pMime = new QMimeData;
    pMime->setText(dragText(nNodeTypeId));
    auto *pDrag = new QDrag(this);
    pDrag->setMimeData(pMime);
    pDrag->setPixmap(QPixmap(QStringLiteral(":/img/dropchip")));
    return pDrag->exec(Qt::MoveAction);
}

void DataFlowGraphicsScene::dragEnterEvent(QGraphicsSceneDragDropEvent *pEvent)
{
    BasicGraphicsScene::dragEnterEvent(pEvent);
    if (pEvent->mimeData()->hasText())
        pEvent->acceptProposedAction();
}

void DataFlowGraphicsScene::dragMoveEvent(QGraphicsSceneDragDropEvent *pEvent)
{
    pEvent->accept();
}

void DataFlowGraphicsScene::dropEvent(QGraphicsSceneDragDropEvent *pEvent)
{
    BasicGraphicsScene::dropEvent(pEvent);
    if (!pEvent->mimeData()->hasText())
        return;
    const QString strName = modelNameForDragText(pEvent->mimeData()->text());
    getUndoStack().push(new CreateCommand(*this, strName, pEvent->scenePos()));
    pEvent->acceptProposedAction();
}

} // namespace QtNodes
