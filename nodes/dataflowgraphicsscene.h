#pragma once

// The logic-flow editor's scene: the flow-file commands (new, open, save,
// save as, reload), the question before a changed graph is replaced, and
// node creation from palette drags. The current file path belongs to the
// profile; the scene keeps none of its own.

#include "nodes/basicgraphicsscene.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QString>

#include <memory>

class QTimer;

namespace QtNodes {

class DataFlowGraphModel;
class GraphLoad;
struct FlowJson;

class DataFlowGraphicsScene : public BasicGraphicsScene
{
    Q_OBJECT

public:
    DataFlowGraphicsScene(DataFlowGraphModel &objGraphModel, QObject *pParent = nullptr);
    ~DataFlowGraphicsScene() override;

    // Asks whether to save a changed graph (changed: what it would write
    // differs from what it wrote when its file was loaded or last written,
    // or it has nodes and no file yet), saying so when the file
    // holds items the graph left out; true when the user cancelled (also by
    // cancelling the file chooser after a Yes, with bWithCancel).
    bool askSaveIfModified(bool bWithCancel);
    Qt::DropAction startNodeDrag(int nNodeTypeId);
    // The graph's model name for a palette drag text; empty when the text
    // names no registered node type.
    QString modelNameForDragText(const QString &strText) const;

    // Whether a file is still loading: a large flow comes in slices between
    // turns of the event loop (the first slice at once, in the call that
    // loads), and until its last the graph is not the file. Meanwhile
    // nothing is offered for saving and a quit request stops the load.
    bool isLoading() const { return m_pLoad != nullptr || m_bParsing; }

    // The name a saved flow file gets: ".klcc" is added unless the name
    // already ends in "klcc" (any case).
    static QString withFlowExtension(const QString &strPath);
    static QString dragText(int nNodeTypeId);

signals:
    void sceneLoaded();
    void loadingChanged(bool bLoading);

public slots:
    bool save();
    bool saveas();
    void load();
    void newfile();
    void openfile();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *pEvent) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *pEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent *pEvent) override;

private:
    bool writeFlowFile(const QString &strPath);
    QWidget *dialogParent() const;
    void loadBytes(const QByteArray &objBytes);
    // Begins the load of a parsed file, its first slice at once; with
    // bFirstSliceNow that slice takes a floor of items, so a flow of
    // ordinary size is whole before the call that loads returns.
    void startLoad(const FlowJson &objJson, bool bFirstSliceNow);
    // Loads the next slice; at the end reports the load and says so.
    void runLoadSlice(bool bFirst);
    // Abandons a load under way, before the graph is replaced.
    void stopLoad();
    // A save refused while the file is still loading, with a toast.
    bool refusedWhileLoading() const;
    // The graph as it is now becomes the one its file stands for.
    void noteGraphAsSaved();
    static QByteArray graphDigest(const QByteArray &objBytes);

    DataFlowGraphModel &m_objDataModel;
    // The last file read could not be loaded: its content is not on screen,
    // so the empty graph must not be offered for saving over it.
    bool m_bLoadFailed = false;
    // The last file read loaded with items left out: the save question says
    // that saving writes the file without them. Cleared by a write.
    bool m_bItemsLeftOut = false;
    std::unique_ptr<GraphLoad> m_pLoad;
    // A large file's parse under way in a thread of its own.
    bool m_bParsing = false;
    QPointer<QThread> m_pParseThread;
    QMetaObject::Connection m_objParseDone;
    QTimer *m_pLoadTimer = nullptr;
    QElapsedTimer m_objLoadClock;
    // What the graph wrote (a digest of it) when its file was loaded or last
    // written: "changed" is a change the user made, not a file another
    // program wrote otherwise than this one would.
    QByteArray m_objSavedDigest;
};

} // namespace QtNodes
