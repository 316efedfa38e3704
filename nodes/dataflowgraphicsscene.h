#pragma once

// The logic-flow editor's scene: the flow-file commands (new, open, save,
// save as, reload), the question before a changed graph is replaced, and
// node creation from palette drags. The current file path belongs to the
// profile; the scene keeps none of its own.

#include "nodes/basicgraphicsscene.h"

#include <QByteArray>
#include <QString>

namespace QtNodes {

class DataFlowGraphModel;

class DataFlowGraphicsScene : public BasicGraphicsScene
{
    Q_OBJECT

public:
    DataFlowGraphicsScene(DataFlowGraphModel &objGraphModel, QObject *pParent = nullptr);

    // Asks whether to save a changed graph (changed: its bytes differ from
    // the file's, or it has nodes and no file yet), saying so when the file
    // holds items the graph left out; true when the user cancelled (also by
    // cancelling the file chooser after a Yes, with bWithCancel).
    bool askSaveIfModified(bool bWithCancel);
    Qt::DropAction startNodeDrag(int nNodeTypeId);
    // The graph's model name for a palette drag text; empty when the text
    // names no registered node type.
    QString modelNameForDragText(const QString &strText) const;

    // The name a saved flow file gets: ".klcc" is added unless the name
    // already ends in "klcc" (any case).
    static QString withFlowExtension(const QString &strPath);
    static QString dragText(int nNodeTypeId);

signals:
    void sceneLoaded();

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

    DataFlowGraphModel &m_objDataModel;
    // The last file read could not be loaded: its content is not on screen,
    // so the empty graph must not be offered for saving over it.
    bool m_bLoadFailed = false;
    // The last file read loaded with items left out: the save question says
    // that saving writes the file without them. Cleared by a write.
    bool m_bItemsLeftOut = false;
};

} // namespace QtNodes
