#pragma once

// The selection frame of one chip on the board: a transparent sibling 5 px
// larger than the chip on every side that follows the chip. In edit mode it
// draws the selection, resizes the chip by its eight handles, reports clicks
// and releases, and moves the chip for the board while keeping it on the
// board. A chip whose own surface takes the mouse in edit mode gets a "Move"
// label at the frame's right to be dragged by.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

class QLabel;

class SelectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectWidget(QWidget *pParent = nullptr);

    void AttachChip(QWidget *pChip, bool bNeedMoveLabel);

    void SetActive(bool bActive);
    void SetSelected(bool bSelected);
    void SetLocked(bool bLocked);
    bool IsActive() const { return m_bActive; }
    bool IsSelected() const { return m_bSelected; }
    bool IsLocked() const { return m_bLocked; }
    bool IsBodyPressed() const { return m_bBodyPressed; }
    QWidget *getWidget() const { return m_pChip; }
    QLabel *GetMoveLabel() const { return m_pMoveLabel; }
    const QList<QRectF> &GetHandleRects() const { return m_lstHandleRects; }

    void MoveBy(int dx, int dy);
    void MoveTo(int x, int y);
    void RaiseFrame();
    void LowerFrame();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void siSingleClicked(QWidget *pChip);
    void siWidgetRelease(QWidget *pChip);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void UpdateFrameSize();
    void UpdateHandles();
    void SetChipGeometry(int x, int y, int w, int h);
    void UpdateCursor(const QPoint &objPoint);
    void FollowChip();
    bool HandleOwnMouse(QEvent *pEvent);
    QSize BoardSize() const;
    int LabelHeight() const;
    void drawHandles(QPainter *pPainter);
    void drawOutline(QPainter *pPainter);

    // Guarded: the board deletes chip and frame one after the other.
    QPointer<QWidget> m_pChip;
    bool m_bSelected = false;
    bool m_bActive = false;
    bool m_bLocked = false;
    bool m_bNeedMoveLabel = false;
    int m_nLabelWidth = 0;
    bool m_bBodyPressed = false;
    int m_nPressX = 0;
    int m_nPressY = 0;
    QRect m_objPressRect;
    QList<bool> m_lstHandleFlags;
    QList<QRectF> m_lstHandleRects;
    QLabel *m_pMoveLabel = nullptr;
};
