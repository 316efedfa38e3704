#pragma once

// The widget that shows the editor's scene: a two-level grid, zoom between
// 0.3 and 1.0 in steps of 1.2, panning by dragging the empty background,
// rubber-band selection while Shift is held, and the editing shortcuts.
// A view that is not interactive changes nothing in the graph.

#include <QGraphicsView>
#include <QPointF>

class QAction;

namespace QtNodes {

class BasicGraphicsScene;

class GraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphicsView(BasicGraphicsScene *pScene, QWidget *pParent = nullptr);

    void installScene(BasicGraphicsScene *pScene);
    double currentScale() const;
    // Scene point where a paste lands: under the cursor, or the centre of
    // the view when the cursor is outside it.
    QPointF pastePosition() const;
    // The grid lines over a scene rectangle for one step, as the view draws them.
    static QVector<QLineF> gridLines(const QRectF &objRect, double dStep);

signals:
    void scaleChanged(double dScale);

public slots:
    void scaleUp();
    void scaleDown();
    void setupScale(double dScale);
    void fitSceneToView();
    void onDeleteSelectedObjects();
    void onDuplicateSelectedObjects();
    void onCopySelectedObjects();
    void onPasteObjects();
    void onSelectAllObjects();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void drawBackground(QPainter *pPainter, const QRectF &objRect) override;

private:
    BasicGraphicsScene *flowScene() const;
    QAction *replaceAction(QAction *pOld, const QString &strText, const QKeySequence &objKeys,
                           Qt::ShortcutContext eContext);
    void drawGrid(QPainter *pPainter, double dStep, const QColor &objColor);

    QAction *m_pClearSelectionAction = nullptr;
    QAction *m_pDeleteSelectionAction = nullptr;
    QAction *m_pDuplicateSelectionAction = nullptr;
    QAction *m_pCopySelectionAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
    QAction *m_pUndoAction = nullptr;
    QAction *m_pRedoAction = nullptr;
    QPointF m_objClickPos;
    double m_dScaleMin = 0.3;
    double m_dScaleMax = 1.0;
    // A fitted graph follows the view's size until the user zooms or pans:
    // the first show may come before the window's layout gives the view its size.
    bool m_bFitted = false;
};

} // namespace QtNodes
