#pragma once

// Two draggable measuring cursors, A (red) and B (blue), on a plot; each
// reports the axis coordinates under it. While a cursor is held the plot
// neither drags its range nor starts a selection.

#include "widgets/customplot.h"

#include <QObject>
#include <QPointer>

class CVrxCursor : public QObject
{
    Q_OBJECT

public:
    explicit CVrxCursor(QCustomPlot *pPlot);
    ~CVrxCursor() override;

    void ResetPoints();

    QPointF pointA() const { return m_stCursorA.objPoint; }
    QPointF pointB() const { return m_stCursorB.objPoint; }
    bool isDraggingA() const { return m_stCursorA.bDragging; }
    bool isDraggingB() const { return m_stCursorB.bDragging; }
    bool isYModeRight() const { return m_bYModeRight; }

signals:
    void siUpdatePointA(double fX, double fY);
    void siUpdatePointB(double fX, double fY);

public slots:
    void slMousePressEvent(QMouseEvent *event);
    void slMouseMoveEvent(QMouseEvent *event);
    void slMouseReleaseEvent(QMouseEvent *event);
    void slSetYMode(bool bIsRight);
    void slUpdateAllPoints();

private:
    struct CURSOR_S
    {
        QPointer<QCPItemLine> pHorzLine;
        QPointer<QCPItemLine> pVertLine;
        QPointer<QCPItemEllipse> pCircle;
        QPointer<QCPItemText> pLabel;
        QPointF objPoint;
        bool bDragging = false;
    };

    void CreateItems();
    void InitCursor(CURSOR_S &stCursor, const QColor &objColor, const QString &strLabel);
    void SetPoint(CURSOR_S &stCursor, const QPointF &objPoint);
    QCPAxis *ValueAxis() const;
    void HoldPlot();
    void ReleasePlot();
    bool PlotAlive() const;

    QCustomPlot *m_pPlot;
    // Deleted by the plot's own destructor, before the plot deletes this
    // child: null tells that the plot is no longer there to be touched.
    QPointer<QCPAxisRect> m_pPlotAlive;
    bool m_bYModeRight = false;
    CURSOR_S m_stCursorA;
    CURSOR_S m_stCursorB;

    // The plot's own press handling as it was before a cursor was grabbed.
    bool m_bHeld = false;
    QCP::Interactions m_objSavedInteractions;
    QCP::SelectionRectMode m_enSavedRectMode = QCP::srmNone;
};
