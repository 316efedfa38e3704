/*
 * Draws the month and answers the mouse through repaints: the handlers only note a press or ask
 * for an update, and paintEvent reads the cursor, draws the layers and then resolves a waiting
 * press. Drawing and hit testing share one logical square of side CAL_LOGICAL_SIZE, stretched to
 * the widget, so cell positions do not depend on its size. The cells are laid out again whenever
 * the selected date changes.
 */
#include "widgets/shadowcalendar.h"

#include "app/clock.h"
#include "app/msgtable.h"
#include "widgets/assignifchanged.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr qreal HOVER_RADIUS = 58.0;
constexpr qreal FRAME_RADIUS = 2.0;
constexpr qreal FILL_INSET = 4.0;
constexpr int SELECT_HOVER_LIGHTER = 150;
const QSize SIZE_HINT(370, 355);
const QSize MINIMUM_SIZE_HINT(100, 85);

// The captions of the grid's columns, Monday to Sunday, in the window's language.
constexpr int MSG_FIRST_WEEKDAY = 1282;

} // namespace

ShadowCalendar::ShadowCalendar(QWidget *pParent)
    : QWidget(pParent),
      m_objBgColor("#212425"),
      m_objTextColor("#FFFFFF"),
      m_objShadowColor("#FFFFFF"),
      m_objSelectColor("#0078D7")
{
    // Goes through the setter so that the cells are laid out before the first paint.
    setSelectedDate(CurrentDateTime().date());
    // Without tracking, move events come only while a button is held, and the hover window would
    // not follow the mouse.
    setMouseTracking(true);
}

void ShadowCalendar::setSelectedDate(const QDate &objDate)
{
    if (!objDate.isValid() || objDate == m_objSelectedDate)
        return;
    m_objCells = LayoutMonth(objDate);
    m_objSelectedDate = objDate;
    update();
}

void ShadowCalendar::setBgColor(const QColor &bgColor)
{
    if (AssignIfChanged(m_objBgColor, bgColor))
        update();
}

void ShadowCalendar::setTextColor(const QColor &textColor)
{
    if (AssignIfChanged(m_objTextColor, textColor))
        update();
}

void ShadowCalendar::setShadowColor(const QColor &shadowColor)
{
    if (AssignIfChanged(m_objShadowColor, shadowColor))
        update();
}

void ShadowCalendar::setSelectColor(const QColor &selectColor)
{
    if (AssignIfChanged(m_objSelectColor, selectColor))
        update();
}

QSize ShadowCalendar::sizeHint() const
{
    return SIZE_HINT;
}

QSize ShadowCalendar::minimumSizeHint() const
{
    return MINIMUM_SIZE_HINT;
}

void ShadowCalendar::mousePressEvent(QMouseEvent *pEvent)
{
    m_bPressed = true;
    // A second press before the next paint replaces this one, as only one position is kept.
    m_ptPressGlobal = pEvent->globalPos();
    update();
}

void ShadowCalendar::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void ShadowCalendar::leaveEvent(QEvent *)
{
    update();
}

void ShadowCalendar::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    const qreal fScaleX = width() / CAL_LOGICAL_SIZE;
    const qreal fScaleY = height() / CAL_LOGICAL_SIZE;
    // Leaves before the divisions by the scale below, and drops the press, since a widget without
    // area has no cell to hit.
    if (fScaleX <= 0 || fScaleY <= 0) {
        m_bPressed = false;
        return;
    }
    objPainter.scale(fScaleX, fScaleY);

    const QPoint ptCursor = mapFromGlobal(QCursor::pos());
    // Undoes the painter's scale: at a horizontal scale of 0.5, widget x 100 is logical x 200.
    const QPointF ptMouse(ptCursor.x() / fScaleX, ptCursor.y() / fScaleY);
    const bool bHover = rect().contains(ptCursor);

    drawBg(&objPainter);
    // The hover effect must come after the background, whose opacity it lowers, and before the
    // captions and days, which would otherwise fade with it.
    if (bHover)
        drawHover(&objPainter, ptMouse);
    drawWeekCaptions(&objPainter);
    drawDays(&objPainter, ptMouse, bHover);

    // Resolved last, against the cells just drawn. A new date shows in the following paint, which
    // setSelectedDate asks for.
    if (m_bPressed) {
        m_bPressed = false;
        const QPoint ptPress = mapFromGlobal(m_ptPressGlobal);
        resolvePress(QPointF(ptPress.x() / fScaleX, ptPress.y() / fScaleY));
    }
}

void ShadowCalendar::drawBg(QPainter *pPainter)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->fillRect(QRectF(0, 0, CAL_LOGICAL_SIZE, CAL_LOGICAL_SIZE), m_objBgColor);
}

void ShadowCalendar::drawHover(QPainter *pPainter, const QPointF &ptMouse)
{
    // Lower the opacity of what is drawn around the mouse, then draw the grid
    // and a grey wash underneath, so they show only through that window.
    pPainter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    pPainter->setPen(Qt::NoPen);
    QRadialGradient objGradient(ptMouse, HOVER_RADIUS);
    // DestinationIn multiplies the alpha already there by the gradient's: 120 of 255 keeps about
    // 47 percent at the mouse, rising to full opacity at the rim.
    objGradient.setColorAt(0, QColor(0, 0, 0, 120));
    objGradient.setColorAt(1, QColor(0, 0, 0, 255));
    pPainter->setBrush(objGradient);
    pPainter->drawEllipse(ptMouse, HOVER_RADIUS, HOVER_RADIUS);

    pPainter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    pPainter->setBrush(Qt::NoBrush);
    for (int i = 0; i < CAL_CELL_COUNT; ++i) {
        const QRectF objRect = CalendarCellRect(i);
        if (objRect.contains(ptMouse)) {
            // The cell under the mouse gets its frame on top of everything so far, so it shows
            // whole. The restore brings back DestinationOver for the cells that follow.
            pPainter->save();
            pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            pPainter->setPen(QPen(QColor(220, 220, 220, 160), 2));
            pPainter->drawRoundedRect(objRect, FRAME_RADIUS, FRAME_RADIUS);
            pPainter->restore();
        } else {
            pPainter->setPen(QPen(m_objShadowColor, 2));
            pPainter->drawRoundedRect(objRect, FRAME_RADIUS, FRAME_RADIUS);
        }
    }
    // In DestinationOver mode each later layer goes beneath the earlier ones, so the wash comes
    // last to lie under the frames.
    pPainter->fillRect(QRectF(0, 0, CAL_LOGICAL_SIZE, CAL_LOGICAL_SIZE), QColor(200, 200, 200, 50));
}

void ShadowCalendar::drawWeekCaptions(QPainter *pPainter)
{
    // drawHover leaves the painter in DestinationOver mode, which would put the text under the
    // background.
    pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    pPainter->setPen(m_objTextColor);
    for (int i = 0; i < CAL_COLUMNS; ++i) {
        pPainter->drawText(QRectF(i * CAL_CELL_SIZE, 0, CAL_CELL_SIZE, CAL_CELL_SIZE), Qt::AlignCenter,
                           GetMsgText(MSG_FIRST_WEEKDAY + i));
    }
}

void ShadowCalendar::drawDays(QPainter *pPainter, const QPointF &ptMouse, bool bHover)
{
    for (int i = 0; i < CAL_CELL_COUNT; ++i) {
        const CAL_DAY_CELL_S &stCell = m_objCells[size_t(i)];
        if (stCell.nDay <= 0)
            continue;
        const QRectF objRect = CalendarCellRect(i);
        if (CellDate(stCell) == m_objSelectedDate) {
            const bool bUnderMouse = bHover && objRect.contains(ptMouse);
            pPainter->setPen(QPen(bUnderMouse ? m_objSelectColor.lighter(SELECT_HOVER_LIGHTER) : m_objSelectColor, 2));
            pPainter->setBrush(Qt::NoBrush);
            pPainter->drawRoundedRect(objRect, FRAME_RADIUS, FRAME_RADIUS);
            pPainter->setPen(Qt::NoPen);
            pPainter->setBrush(m_objSelectColor);
            // The frame's pen reaches 1 unit inward and the fill starts 4 units in, which leaves a
            // gap of 3 between them.
            pPainter->drawRoundedRect(objRect.adjusted(FILL_INSET, FILL_INSET, -FILL_INSET, -FILL_INSET),
                                      FRAME_RADIUS, FRAME_RADIUS);
        }
        // Set again for each day, because the selected day's fill leaves the painter without a pen
        // and its number would not be drawn.
        pPainter->setPen(m_objTextColor);
        pPainter->drawText(objRect, Qt::AlignCenter, QString::number(stCell.nDay));
    }
}

void ShadowCalendar::resolvePress(const QPointF &ptPress)
{
    const int nIndex = CalendarCellAt(ptPress);
    if (nIndex < 0)
        return;
    const QDate objDate = CellDate(m_objCells[size_t(nIndex)]);
    if (!objDate.isValid())
        return;
    // The setter ignores a date that is already selected, but the signal still follows, so a press
    // on the selected day is reported too.
    setSelectedDate(objDate);
    emit siPressNewDay();
}
