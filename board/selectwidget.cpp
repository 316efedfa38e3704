/*
 * Draws a selection frame around a chip and turns mouse input on it into resizes and signals.
 * AttachChip puts an event filter on the chip, so the frame follows when its size or place
 * changes. The frame filters its own events too: HandleOwnMouse records a press, then feeds handle
 * drags through SetChipGeometry, which places frame and chip together. The active, selected and
 * locked flags decide what is painted and which input counts. Board limits come from the parent's
 * size.
 */
#include "board/selectwidget.h"

#include "app/msgtable.h"
#include "board/selectframegeometry.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
const QColor s_objSelectColor(QStringLiteral("#FF0000FF"));
const QColor s_objLockedColor(QStringLiteral("#FFCCCCCC"));
} // namespace

SelectWidget::SelectWidget(QWidget *pParent) : QWidget(pParent)
{
    for (int i = 0; i < SELECT_HANDLE_NUM; ++i) {
        m_lstHandleFlags.append(false);
        m_lstHandleRects.append(QRectF());
    }
    // Moves must arrive with no button down too, so that UpdateCursor can follow the pointer over
    // the handles.
    setMouseTracking(true);
    installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SelectWidget::sizeHint() const
{
    return QSize(200, 200);
}

QSize SelectWidget::minimumSizeHint() const
{
    return QSize(30, 30);
}

int SelectWidget::LabelHeight() const
{
    return m_pMoveLabel != nullptr ? m_pMoveLabel->height() : 0;
}

QSize SelectWidget::BoardSize() const
{
    return parentWidget() != nullptr ? parentWidget()->size() : size();
}

void SelectWidget::AttachChip(QWidget *pChip, bool bNeedMoveLabel)
{
    if (pChip == nullptr)
        return;
    m_bLocked = false;
    m_bNeedMoveLabel = bNeedMoveLabel;
    if (bNeedMoveLabel) {
        m_nLabelWidth = SELECT_MOVE_LABEL_SIZE;
        if (m_pMoveLabel == nullptr) {
            m_pMoveLabel = new QLabel(this);
            m_pMoveLabel->setFixedSize(SELECT_MOVE_LABEL_SIZE, SELECT_MOVE_LABEL_SIZE);
            m_pMoveLabel->setAlignment(Qt::AlignCenter);
            m_pMoveLabel->setPixmap(QPixmap(QStringLiteral(":/img/move")));
            m_pMoveLabel->setToolTip(GetMsgText(738));
            m_pMoveLabel->hide();
        }
    }
    m_pChip = pChip;
    m_pChip->installEventFilter(this);
    m_pChip->setVisible(true);
    setVisible(true);
    // The filter reports only later changes, so the present geometry is taken over here.
    UpdateFrameSize();
    UpdateHandles();
    FollowChip();
}

void SelectWidget::FollowChip()
{
    if (m_pChip == nullptr)
        return;
    // A chip at (100, 50) puts the frame at (95, 45).
    move(m_pChip->pos() - QPoint(SELECT_FRAME_MARGIN, SELECT_FRAME_MARGIN));
    // In frame coordinates: a chip 100 wide puts the label at x 110, just past the margin on its
    // right.
    if (m_pMoveLabel != nullptr)
        m_pMoveLabel->move(m_pChip->width() + 2 * SELECT_FRAME_MARGIN, SELECT_FRAME_MARGIN);
}

void SelectWidget::UpdateFrameSize()
{
    if (m_pChip == nullptr)
        return;
    resize(SelectFrameSize(m_pChip->size(), m_nLabelWidth, LabelHeight()));
}

void SelectWidget::UpdateHandles()
{
    if (m_pChip != nullptr)
        m_lstHandleRects = SelectHandleRects(m_pChip->size());
}

void SelectWidget::SetActive(bool bActive)
{
    m_bActive = bActive;
    if (bActive) {
        RaiseFrame();
        if (m_pMoveLabel != nullptr)
            m_pMoveLabel->show();
    } else {
        if (m_pMoveLabel != nullptr)
            m_pMoveLabel->hide();
        if (m_pChip != nullptr)
            m_pChip->raise();
    }
    update();
}

void SelectWidget::SetSelected(bool bSelected)
{
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    update();
}

void SelectWidget::SetLocked(bool bLocked)
{
    if (m_bLocked == bLocked)
        return;
    m_bLocked = bLocked;
    update();
}

void SelectWidget::RaiseFrame()
{
    // Each raise() goes above all siblings, so the widget raised last ends on top.
    if (m_pMoveLabel != nullptr) {
        // The chip stays above the frame and keeps its own mouse input; the
        // label stays reachable at the frame's right.
        raise();
        if (m_pChip != nullptr)
            m_pChip->raise();
        m_pMoveLabel->raise();
    } else {
        // The frame covers the chip and receives every press on it.
        if (m_pChip != nullptr)
            m_pChip->raise();
        raise();
    }
}

void SelectWidget::LowerFrame()
{
    // Each lower() goes below all siblings, so this order keeps the stacking of RaiseFrame: chip
    // above a frame with a label, frame above the chip without one.
    if (m_pMoveLabel != nullptr) {
        m_pMoveLabel->lower();
        if (m_pChip != nullptr)
            m_pChip->lower();
        lower();
    } else {
        lower();
        if (m_pChip != nullptr)
            m_pChip->lower();
    }
}

void SelectWidget::MoveBy(int dx, int dy)
{
    MoveTo(x() + dx, y() + dy);
}

void SelectWidget::MoveTo(int x, int y)
{
    if (m_bLocked || !m_bActive)
        return;
    // The frame is clamped, not the chip, so on a board with room for it the chip stays at least 5
    // px from the edges.
    const QPoint objPos = ClampFramePos(QPoint(x, y), size(), BoardSize());
    move(objPos);
    if (m_pChip != nullptr)
        m_pChip->move(objPos + QPoint(SELECT_FRAME_MARGIN, SELECT_FRAME_MARGIN));
}

void SelectWidget::SetChipGeometry(int x, int y, int w, int h)
{
    // x and y place the frame, while w and h size the chip. The handle rectangles are not
    // refreshed here: the chip's resize event does that through eventFilter.
    const SELECT_FRAME_GEOMETRY_S stGeo =
        ResizeFrameGeometry(x, y, QSize(w, h), m_nLabelWidth, LabelHeight(), BoardSize());
    setGeometry(stGeo.objFrame);
    if (m_pChip != nullptr)
        m_pChip->setGeometry(stGeo.objChip);
}

void SelectWidget::UpdateCursor(const QPoint &objPoint)
{
    switch (SelectHandleAt(m_lstHandleRects, objPoint)) {
    case SELECT_HANDLE_LEFT:
    case SELECT_HANDLE_RIGHT: setCursor(Qt::SizeHorCursor); break;
    case SELECT_HANDLE_TOP:
    case SELECT_HANDLE_BOTTOM: setCursor(Qt::SizeVerCursor); break;
    case SELECT_HANDLE_TOP_LEFT:
    case SELECT_HANDLE_BOTTOM_RIGHT: setCursor(Qt::SizeFDiagCursor); break;
    case SELECT_HANDLE_TOP_RIGHT:
    case SELECT_HANDLE_BOTTOM_LEFT: setCursor(Qt::SizeBDiagCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

bool SelectWidget::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (m_pChip != nullptr && pWatched == m_pChip) {
        if (pEvent->type() == QEvent::Resize) {
            // FollowChip is needed here as well, because the label's place depends on the chip's
            // width.
            UpdateFrameSize();
            UpdateHandles();
            FollowChip();
        } else if (pEvent->type() == QEvent::Move) {
            FollowChip();
        }
        return false;
    }
    if (pWatched == this && m_bActive)
        return HandleOwnMouse(pEvent);
    return QWidget::eventFilter(pWatched, pEvent);
}

bool SelectWidget::HandleOwnMouse(QEvent *pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint objPoint = static_cast<QMouseEvent *>(pEvent)->pos();
        m_bBodyPressed = false;
        m_nPressX = objPoint.x();
        m_nPressY = objPoint.y();
        const QSize objChip = m_pChip != nullptr ? m_pChip->size() : QSize();
        m_objPressRect = QRect(x(), y(), objChip.width(), objChip.height());
        const int nHandle = SelectHandleAt(m_lstHandleRects, objPoint);
        // A handle press ends here: no click signal, and the parent does not see it.
        if (nHandle >= 0) {
            m_lstHandleFlags[nHandle] = true;
            return true;
        }
        // Set before the signal, so a directly connected slot finds IsBodyPressed() true.
        m_bBodyPressed = true;
        emit siSingleClicked(m_pChip);
        return false;
    }
    case QEvent::MouseMove: {
        if (m_bLocked || !m_bSelected || m_pChip == nullptr)
            return false;
        const QPoint objPoint = static_cast<QMouseEvent *>(pEvent)->pos();
        UpdateCursor(objPoint);
        const int dx = objPoint.x() - m_nPressX;
        const int dy = objPoint.y() - m_nPressY;
        // Without a pressed handle this is -1, and the move only changes the cursor.
        const int nHandle = m_lstHandleFlags.indexOf(true);
        if (nHandle >= 0) {
            // The point is relative to the frame, which itself moves when a left or top edge is
            // dragged. Pressed at x 2 and pulled 10 px left, dx is -10; once the frame has moved,
            // the pointer is at x 2 again and dx is 0. Those edges therefore need the current
            // position and size.
            const QRect objTarget = HandleDragTarget(nHandle, dx, dy, m_objPressRect, pos(), m_pChip->size());
            SetChipGeometry(objTarget.x(), objTarget.y(), objTarget.width(), objTarget.height());
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_bBodyPressed = false;
        for (bool &bFlag : m_lstHandleFlags)
            bFlag = false;
        // Sent after a handle drag as well as a body press, with the flags already cleared.
        if (m_pChip != nullptr)
            emit siWidgetRelease(m_pChip);
        return false;
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

void SelectWidget::paintEvent(QPaintEvent *pEvent)
{
    if (m_bActive && m_bSelected && m_pChip != nullptr) {
        QPainter objPainter(this);
        objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // A locked chip keeps a grey outline but shows no handles to drag.
        if (!m_bLocked)
            drawHandles(&objPainter);
        drawOutline(&objPainter);
    }
    QWidget::paintEvent(pEvent);
}

void SelectWidget::drawHandles(QPainter *pPainter)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(s_objSelectColor);
    for (const QRectF &objRect : qAsConst(m_lstHandleRects))
        pPainter->drawEllipse(objRect);
}

void SelectWidget::drawOutline(QPainter *pPainter)
{
    pPainter->setBrush(Qt::NoBrush);
    pPainter->setPen(m_bLocked ? QPen(s_objLockedColor, 2) : QPen(s_objSelectColor, 1));
    // A chip 100 wide covers x 5 to 104 in the frame and the outline runs from x 3 to 107, so it
    // shows even when the chip lies on top.
    pPainter->drawRect(QRect(3, 3, m_pChip->width() + 4, m_pChip->height() + 4));
}
