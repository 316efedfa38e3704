#pragma once

// A pipe along a polyline with a dashed flow inside it; while active the
// dashes move along the pipe. In edit mode the user drags the corner points.

#include <QBasicTimer>
#include <QColor>
#include <QPointF>
#include <QVector>
#include <QWidget>

class CKvPathRenderer : public QWidget
{
public:
    explicit CKvPathRenderer(QWidget *pParent = nullptr);
    ~CKvPathRenderer() override;

    void setActive(bool bActive);
    void setEditable(bool bEditable);
    void setPointCount(int nCount);

    // The owner sets the colours, the width and the points and repaints.
    QColor m_objFlowColor;
    QColor m_objPipeColor{QColor::fromRgba(0xFFE9EEFF)};
    double m_fLineWidth = 5.0;
    QVector<QPointF> m_objPoints;

    bool isActive() const { return m_bActive; }
    bool isEditable() const { return m_bEditable; }
    bool isFlowing() const { return m_objFlowTimer.isActive(); }
    int pickedPoint() const { return m_nPickedPoint; }
    int dashOffset() const { return m_nDashOffset; }

    QSize sizeHint() const override;

protected:
    // Called after the points were changed by the mouse or by setPointCount.
    virtual void OnPointsChanged();

    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;

private:
    void stopFlow();
    void handleMove(const QPointF &objPos);
    void drawPipe(QPainter *pPainter, const QPainterPath &objLine);
    void drawFlow(QPainter *pPainter, const QPainterPath &objLine);
    void drawHandles(QPainter *pPainter, const QPainterPath &objLine);

    bool m_bEditable = false;
    bool m_bActive = false;
    QBasicTimer m_objFlowTimer;
    int m_nPickedPoint = -1;
    QPointF m_objPressPos{0, 0};
    bool m_bDragStarted = false;
    int m_nDashOffset = 0;
};
