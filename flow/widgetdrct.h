#pragma once

// A dot beside the upper or lower output of a comparator or bit node,
// marking the active output.

#include <QWidget>

class CWidgetDrct : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int state READ GetState WRITE SetState)

public:
    explicit CWidgetDrct(QWidget *pParent = nullptr);

    int GetState() const { return m_nState; }
    // -1 none, 0 upper dot, 1 lower dot; repaints only on a change.
    void SetState(int nState);
    // 0: 30 x 50 (two outputs), 1: 30 x 75 (three rows); others keep the size.
    void SetMode(int nMode);
    // Where the dot is drawn for a state and width; empty for no dot.
    static QRect DotRect(int nState, int nWidth);

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawDot(QPainter &objPainter);

    int m_nState = -1;
};
