/*
 * Shows a node scene with a background grid and turns keys, wheel and mouse into zooming, panning
 * and undoable edits. installScene builds the shortcut actions, whose slots push commands on the
 * scene's undo stack. Zoom steps that reach a limit end in setupScale, which keeps the scale in
 * range. m_bFitted links the input handlers with resizing: fitSceneToView sets it, a wheel turn or
 * mouse press clears it, and a resize fits the graph again only while it is set.
 */
#include "nodes/graphicsview.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/copycommand.h"
#include "nodes/deletecommand.h"
#include "nodes/pastecommand.h"
#include "nodes/styleset.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace QtNodes {

namespace {
constexpr double kScaleStep = 1.2;
// One coarse step is ten fine ones, so each coarse line lies on a fine one.
constexpr double kFineGrid = 15.0;
constexpr double kCoarseGrid = 150.0;
// Room left around a graph fitted into the view, in view pixels.
constexpr double kFitMargin = 20.0;
} // namespace

GraphicsView::GraphicsView(BasicGraphicsScene *pScene, QWidget *pParent)
    : QGraphicsView(pParent)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(StyleSet::view().backgroundColor());
    // With both scroll bars hidden, dragging is the way to pan; see mouseMoveEvent.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setupScale(currentScale());
    installScene(pScene);
}

BasicGraphicsScene *GraphicsView::flowScene() const
{
    // Null when no scene is set or the scene is of another class, so callers test the result.
    return qobject_cast<BasicGraphicsScene *>(scene());
}

double GraphicsView::currentScale() const
{
    // The view's transform is only ever scaled equally in both directions here, so its first
    // element is the scale.
    return transform().m11();
}

QAction *GraphicsView::replaceAction(QAction *pOld, const QString &strText, const QKeySequence &objKeys,
                                     Qt::ShortcutContext eContext)
{
    // Deleting the old action also ends its connections and frees its shortcut; otherwise a second
    // installScene would leave two actions competing for the same keys. On the first call the
    // pointer must be null.
    delete pOld;
    auto *pAction = new QAction(strText, this);
    pAction->setShortcut(objKeys);
    pAction->setShortcutContext(eContext);
    addAction(pAction);
    return pAction;
}

void GraphicsView::installScene(BasicGraphicsScene *pScene)
{
    setScene(pScene);
    if (pScene == nullptr)
        return;

    m_pClearSelectionAction = replaceAction(m_pClearSelectionAction, QStringLiteral("Clear Selection"),
                                            Qt::Key_Escape, Qt::WindowShortcut);
    connect(m_pClearSelectionAction, &QAction::triggered, pScene, &QGraphicsScene::clearSelection);

    // The editing shortcuts work only while the view itself has the focus, so a text field
    // elsewhere in the window keeps Delete, Copy and Paste for itself. Escape, undo and redo work
    // across the window.
    m_pDeleteSelectionAction = replaceAction(m_pDeleteSelectionAction, QStringLiteral("Delete Selection"),
                                             QKeySequence::Delete, Qt::WidgetShortcut);
    connect(m_pDeleteSelectionAction, &QAction::triggered, this, &GraphicsView::onDeleteSelectedObjects);

    m_pDuplicateSelectionAction = replaceAction(m_pDuplicateSelectionAction, QStringLiteral("Duplicate Selection"),
                                                QKeySequence(Qt::CTRL + Qt::Key_D), Qt::WidgetShortcut);
    connect(m_pDuplicateSelectionAction, &QAction::triggered, this, &GraphicsView::onDuplicateSelectedObjects);

    m_pSelectAllAction = replaceAction(m_pSelectAllAction, QStringLiteral("Select All"),
                                       QKeySequence(Qt::CTRL + Qt::Key_A), Qt::WidgetShortcut);
    connect(m_pSelectAllAction, &QAction::triggered, this, &GraphicsView::onSelectAllObjects);

    m_pCopySelectionAction = replaceAction(m_pCopySelectionAction, QStringLiteral("Copy Selection"),
                                           QKeySequence::Copy, Qt::WidgetShortcut);
    connect(m_pCopySelectionAction, &QAction::triggered, this, &GraphicsView::onCopySelectedObjects);

    m_pPasteAction = replaceAction(m_pPasteAction, QStringLiteral("Paste Selection"), QKeySequence::Paste,
                                   Qt::WidgetShortcut);
    connect(m_pPasteAction, &QAction::triggered, this, &GraphicsView::onPasteObjects);

    // Own undo and redo actions rather than the stack's: a view that may not
    // edit must not step the history either.
    QUndoStack *pStack = &pScene->getUndoStack();
    m_pUndoAction = replaceAction(m_pUndoAction, tr("&Undo"), QKeySequence::Undo, Qt::WindowShortcut);
    connect(m_pUndoAction, &QAction::triggered, this, [this, pStack]() {
        if (isInteractive())
            pStack->undo();
    });
    // The action is the context object, so this connection ends when replaceAction deletes it, and
    // a stack installed earlier no longer changes the text of the new action.
    connect(pStack, &QUndoStack::undoTextChanged, m_pUndoAction,
            [this](const QString &strText) { m_pUndoAction->setText(tr("&Undo") + ' ' + strText); });
    m_pRedoAction = replaceAction(m_pRedoAction, tr("&Redo"), QKeySequence::Redo, Qt::WindowShortcut);
    connect(m_pRedoAction, &QAction::triggered, this, [this, pStack]() {
        if (isInteractive())
            pStack->redo();
    });
    connect(pStack, &QUndoStack::redoTextChanged, m_pRedoAction,
            [this](const QString &strText) { m_pRedoAction->setText(tr("&Redo") + ' ' + strText); });
}

QPointF GraphicsView::pastePosition() const
{
    QPoint objPos = mapFromGlobal(QCursor::pos());
    // With the pointer outside the view, as when the action is triggered from elsewhere, the paste
    // goes to the middle of what is shown.
    if (!rect().contains(objPos))
        objPos = rect().center();
    return mapToScene(objPos);
}

void GraphicsView::onDeleteSelectedObjects()
{
    // push takes ownership of the command and runs its redo, which does the deleting.
    if (BasicGraphicsScene *pScene = flowScene(); pScene != nullptr && isInteractive())
        pScene->getUndoStack().push(new DeleteCommand(*pScene));
}

void GraphicsView::onDuplicateSelectedObjects()
{
    BasicGraphicsScene *pScene = flowScene();
    if (pScene == nullptr || !isInteractive())
        return;
    // Read before the commands run, so the copies go where the pointer was when the shortcut was
    // pressed.
    const QPointF objPos = pastePosition();
    pScene->getUndoStack().push(new CopyCommand(*pScene));
    pScene->getUndoStack().push(new PasteCommand(*pScene, objPos));
}

void GraphicsView::onCopySelectedObjects()
{
    // Not tied to isInteractive, unlike delete, duplicate and paste: a view that may not edit can
    // still copy.
    if (BasicGraphicsScene *pScene = flowScene())
        pScene->getUndoStack().push(new CopyCommand(*pScene));
}

void GraphicsView::onPasteObjects()
{
    if (BasicGraphicsScene *pScene = flowScene(); pScene != nullptr && isInteractive())
        pScene->getUndoStack().push(new PasteCommand(*pScene, pastePosition()));
}

void GraphicsView::onSelectAllObjects()
{
    if (QGraphicsScene *pScene = scene())
        for (QGraphicsItem *pItem : pScene->items(Qt::DescendingOrder))
            pItem->setSelected(true);
}

// Sets an absolute scale, pulled to the nearer limit when out of range. A result of zero or less,
// or one equal to the current scale, changes nothing and emits no signal.
void GraphicsView::setupScale(double dScale)
{
    if (dScale >= m_dScaleMax)
        dScale = m_dScaleMax;
    if (dScale <= m_dScaleMin)
        dScale = m_dScaleMin;
    if (dScale <= 0.0 || dScale == currentScale())
        return;
    setTransform(QTransform::fromScale(dScale, dScale), false);
    emit scaleChanged(dScale);
}

void GraphicsView::scaleUp()
{
    if (m_dScaleMax > 0.0) {
        // transform() returns a copy, so this only works out the next scale and leaves the view
        // alone. At scale 1 with a limit of 1.1 the next would be 1.2, and setupScale stops at
        // 1.1.
        const double dNext = transform().scale(kScaleStep, kScaleStep).m11();
        if (dNext >= m_dScaleMax) {
            setupScale(dNext);
            return;
        }
    }
    scale(kScaleStep, kScaleStep);
    emit scaleChanged(currentScale());
}

void GraphicsView::scaleDown()
{
    // The inverse of the upward step, so one step down undoes one step up, apart from rounding.
    const double dStep = 1.0 / kScaleStep;
    if (m_dScaleMin > 0.0) {
        const double dNext = transform().scale(dStep, dStep).m11();
        if (dNext <= m_dScaleMin) {
            setupScale(dNext);
            return;
        }
    }
    scale(dStep, dStep);
    emit scaleChanged(currentScale());
}

void GraphicsView::wheelEvent(QWheelEvent *pEvent)
{
    const int nDelta = pEvent->angleDelta().y();
    // A purely sideways wheel movement is no zoom; ignoring the event lets the parent widget have
    // it.
    if (nDelta == 0) {
        pEvent->ignore();
        return;
    }
    // The user has chosen a scale, so later resizes must keep it.
    m_bFitted = false;
    if (nDelta > 0)
        scaleUp();
    else
        scaleDown();
    pEvent->accept();
}

void GraphicsView::keyPressEvent(QKeyEvent *pEvent)
{
    // Shift switches dragging from moving the view to drawing a selection rectangle, until
    // keyReleaseEvent switches it back.
    if (pEvent->key() == Qt::Key_Shift)
        setDragMode(QGraphicsView::RubberBandDrag);
    QGraphicsView::keyPressEvent(pEvent);
}

void GraphicsView::keyReleaseEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_Shift)
        setDragMode(QGraphicsView::ScrollHandDrag);
    QGraphicsView::keyReleaseEvent(pEvent);
}

void GraphicsView::mousePressEvent(QMouseEvent *pEvent)
{
    // Even a plain click counts as taking over the view and ends the automatic fit.
    m_bFitted = false;
    QGraphicsView::mousePressEvent(pEvent);
    // Kept in scene coordinates: it names the point of the graph that was grabbed, which
    // mouseMoveEvent tries to hold under the pointer.
    if (pEvent->button() == Qt::LeftButton)
        m_objClickPos = mapToScene(pEvent->pos());
}

void GraphicsView::mouseMoveEvent(QMouseEvent *pEvent)
{
    QGraphicsView::mouseMoveEvent(pEvent);
    // Pans only when no item has grabbed the mouse, the left button alone is down and Shift is up;
    // otherwise moving a node or drawing a selection rectangle would shift the view as well.
    if (scene() != nullptr && scene()->mouseGrabberItem() == nullptr && pEvent->buttons() == Qt::LeftButton
        && !(pEvent->modifiers() & Qt::ShiftModifier)) {
        // Grabbed at x = 100 with the pointer now over x = 90, the difference is 10: the view's
        // scene rectangle moves 10 to the right, and the content follows the pointer to the left.
        const QPointF objDelta = m_objClickPos - mapToScene(pEvent->pos());
        setSceneRect(sceneRect().translated(objDelta.x(), objDelta.y()));
    }
}

void GraphicsView::showEvent(QShowEvent *pEvent)
{
    QGraphicsView::showEvent(pEvent);
    // Runs each time the view is shown, so a view hidden and shown again loses its earlier zoom
    // and position.
    fitSceneToView();
}

void GraphicsView::resizeEvent(QResizeEvent *pEvent)
{
    QGraphicsView::resizeEvent(pEvent);
    if (m_bFitted)
        fitSceneToView();
}

void GraphicsView::fitSceneToView()
{
    QGraphicsScene *pScene = scene();
    if (pScene == nullptr)
        return;
    QRectF objRect = pScene->itemsBoundingRect();
    // An empty rectangle would leave the view following the scene's own,
    // which grows with each new node and re-centres everything shown: a
    // node dropped from the palette would then jump away from the pointer.
    if (objRect.isEmpty())
        objRect = QRectF(objRect.topLeft(), QSizeF(viewport()->size()));
    // Set on the scene and, below, on the view too: a fixed rectangle of its own keeps the view
    // from following the scene's, and is what panning moves.
    pScene->setSceneRect(objRect);
    resetTransform();
    setSceneRect(objRect);
    // The whole graph, as large as the scale range allows, with a margin; a
    // graph too large even at the smallest scale shows from its top left.
    const QSizeF objRoom = QSizeF(viewport()->size()) - QSizeF(2 * kFitMargin, 2 * kFitMargin);
    double dScale = m_dScaleMax;
    // A viewport of 840 by 640 leaves room for 800 by 600. A graph of 1600 by 600 then gives the
    // ratios 0.5 and 1, and the smaller, 0.5, makes both sides fit. Without any room, the largest
    // scale stays as the request.
    if (objRect.width() > 0.0 && objRect.height() > 0.0 && objRoom.width() > 0.0 && objRoom.height() > 0.0)
        dScale = std::min(objRoom.width() / objRect.width(), objRoom.height() / objRect.height());
    setupScale(dScale);
    // Scrolling stops at the edge of the scene rectangle, so centring on its corner shows a graph
    // that is too large from there; one that fits has nothing to scroll and stays in the middle.
    centerOn(objRect.topLeft());
    viewport()->update();
    m_bFitted = true;
}

// Returns the grid lines that cover objRect, rounded outwards to whole steps. For x from 0 to 100
// and a step of 15, the indices run from -1 to 7, so the lines stand at -15 to 105. dStep must be
// above zero.
QVector<QLineF> GraphicsView::gridLines(const QRectF &objRect, double dStep)
{
    QVector<QLineF> objLines;
    const double dLeft = std::floor(objRect.left() / dStep - 0.5);
    const double dRight = std::floor(objRect.right() / dStep + 1.0);
    // Scene y grows downwards, so dBottom is the smaller y and dTop the larger.
    const double dBottom = std::floor(objRect.top() / dStep - 0.5);
    const double dTop = std::floor(objRect.bottom() / dStep + 1.0);
    // Counting whole steps and multiplying keeps the lines on exact multiples of dStep; adding up
    // positions would gather rounding errors.
    for (double k = dLeft; k <= dRight; k += 1.0)
        objLines.append(QLineF(k * dStep, dBottom * dStep, k * dStep, dTop * dStep));
    for (double k = dBottom; k <= dTop; k += 1.0)
        objLines.append(QLineF(dLeft * dStep, k * dStep, dRight * dStep, k * dStep));
    return objLines;
}

void GraphicsView::drawGrid(QPainter *pPainter, double dStep, const QColor &objColor)
{
    // The whole visible part of the scene, not just the area being repainted.
    const QRectF objVisible(mapToScene(rect().topLeft()), mapToScene(rect().bottomRight()));
    pPainter->setPen(QPen(objColor, 1.0));
    pPainter->drawLines(gridLines(objVisible, dStep));
}

void GraphicsView::drawBackground(QPainter *pPainter, const QRectF &objRect)
{
    // The base class fills in the background brush first, and the coarse grid comes last so that
    // its lines cover the fine ones they share a place with.
    QGraphicsView::drawBackground(pPainter, objRect);
    drawGrid(pPainter, kFineGrid, StyleSet::view().fineGridColor());
    drawGrid(pPainter, kCoarseGrid, StyleSet::view().coarseGridColor());
}

} // namespace QtNodes
