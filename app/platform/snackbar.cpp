/*
 * Shows queued notices one at a time as a state machine driven by one animation and one timer.
 * addMessage starts an idle bar; the slide in ends in the standing state, the timer or a click
 * starts the slide out, and its end hides the bar and takes the next notice. Each animation step
 * updates m_fProgress, from which placeBox derives the geometry, and an event filter on the parent
 * repeats the placing when the parent is resized.
 */
#include "app/platform/snackbar.h"

#include "app/outsidetext.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal BOX_RADIUS = 8.0;
constexpr qreal BOX_OPACITY = 0.9;
constexpr QRgb BOX_BACKGROUND = 0xFF323232;
constexpr QRgb BOX_TEXT = 0xFFFFFFFF;
constexpr qreal ANCHORED_TRAVEL = 12.0;

} // namespace

CSnackbar::CSnackbar(QWidget *pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();

    m_objHideTimer.setSingleShot(true);
    m_objHideTimer.setInterval(3000);
    connect(&m_objHideTimer, &QTimer::timeout, this, &CSnackbar::slideOut);

    m_objSlide.setDuration(250);
    m_objSlide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_objSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant &objValue) {
        m_fProgress = objValue.toReal();
        placeBox();
    });
    connect(&m_objSlide, &QVariantAnimation::finished, this, &CSnackbar::slSlideFinished);

    if (pParent != nullptr)
        pParent->installEventFilter(this);
}

void CSnackbar::addMessage(const QString &strText, const QRect &objAnchor)
{
    // A notice may carry a name or a text of any length from a file or a peer.
    m_objQueue.append({BoundedShownText(strText), objAnchor});
    // In the other states the notice waits until slSlideFinished calls showNext.
    if (m_enState == STATE_IDLE)
        showNext();
}

void CSnackbar::showNext()
{
    // Without a parent there is nowhere to show: the queue waits for one.
    if (m_objQueue.isEmpty() || parentWidget() == nullptr)
        return;
    const NOTICE_S stNotice = m_objQueue.takeFirst();
    m_strCurrent = stNotice.strText;
    m_objAnchor = stNotice.objAnchor;
    // The state must leave idle before placeBox runs, which does nothing while idle; placing
    // before show() keeps the old position from appearing.
    m_enState = STATE_SLIDING_IN;
    m_fProgress = 0.0;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    placeBox();
    raise();
    show();
    emit siMessageShown(m_strCurrent);
    m_objSlide.setStartValue(0.0);
    m_objSlide.setEndValue(1.0);
    m_objSlide.start();
}

void CSnackbar::slideOut()
{
    // A further click during the slide out must not restart it.
    if (m_enState != STATE_SLIDING_IN && m_enState != STATE_SHOWN)
        return;
    m_objHideTimer.stop();
    // Stopping midway does not emit finished, so slSlideFinished does not take a broken-off slide
    // in for a completed one.
    m_objSlide.stop();
    m_enState = STATE_SLIDING_OUT;
    // Starts from where the box is: dismissed at progress 0.4, it runs from 0.4 back to 0 without
    // a jump.
    m_objSlide.setStartValue(m_fProgress);
    m_objSlide.setEndValue(0.0);
    m_objSlide.start();
}

void CSnackbar::slSlideFinished()
{
    if (m_enState == STATE_SLIDING_IN) {
        m_enState = STATE_SHOWN;
        // The auto-hide time counts from the end of the slide in, not from its start.
        m_objHideTimer.start();
        return;
    }
    if (m_enState != STATE_SLIDING_OUT)
        return;
    // Kept for the signal, because currentMessage() is already empty when it is emitted.
    const QString strHidden = m_strCurrent;
    m_strCurrent.clear();
    m_enState = STATE_IDLE;
    hide();
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    emit siMessageHidden(strHidden);
    showNext();
}

SNACKBAR_LAYOUT_S CSnackbar::currentLayout() const
{
    const QSize objParent = parentWidget() != nullptr ? parentWidget()->size() : QSize();
    return LayOutSnackbar(font(), m_strCurrent, objParent);
}

void CSnackbar::placeBox()
{
    const QWidget *pParent = parentWidget();
    if (pParent == nullptr || m_enState == STATE_IDLE)
        return;
    const SNACKBAR_LAYOUT_S stLayout = currentLayout();
    const QSize &objSize = stLayout.objBox;
    if (!m_objAnchor.isNull()) {
        // By its anchor it drops in a short way rather than from the edge.
        const QPoint objStand = AnchoredSnackbarPos(objSize, m_objAnchor, pParent->size());
        // Starts 12 pixels above its place and drops: at progress 0.75 it is 3 pixels above.
        setGeometry(QRect(objStand - QPoint(0, qRound(ANCHORED_TRAVEL * (1.0 - m_fProgress))), objSize));
        return;
    }
    // In a parent 600 high with a standing top of 540 the travel is 60, so the top edge is at 600
    // at progress 0, 570 at 0.5 and 540 at 1.
    const int nTravel = pParent->height() - stLayout.nStandingTop;
    setGeometry((pParent->width() - objSize.width()) / 2, pParent->height() - qRound(nTravel * m_fProgress),
                objSize.width(), objSize.height());
}

bool CSnackbar::event(QEvent *pEvent)
{
    // At this event parentWidget() is still the old parent, the last chance to remove the filter
    // from it; at ParentChange it is the new one.
    if (pEvent->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr) {
        parentWidget()->removeEventFilter(this);
    } else if (pEvent->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        parentWidget()->installEventFilter(this);
        // Starts notices that were queued while there was no parent.
        if (m_enState == STATE_IDLE)
            showNext();
    }
    return QWidget::event(pEvent);
}

bool CSnackbar::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == parentWidget() && pEvent->type() == QEvent::Resize)
        placeBox();
    return QWidget::eventFilter(pWatched, pEvent);
}

void CSnackbar::mousePressEvent(QMouseEvent *pEvent)
{
    if (!m_bClickToDismiss) {
        // The base class ignores the press, so it passes on to the parent.
        QWidget::mousePressEvent(pEvent);
        return;
    }
    slideOut();
    pEvent->accept();
}

void CSnackbar::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setOpacity(BOX_OPACITY);
    QPainterPath objPath;
    objPath.addRoundedRect(QRectF(rect()), BOX_RADIUS, BOX_RADIUS);
    objPainter.fillPath(objPath, QColor::fromRgba(BOX_BACKGROUND));
    objPainter.setPen(QColor::fromRgba(BOX_TEXT));
    // The same layout call that sized the box in placeBox, so the lines and paddings fit the box
    // being painted.
    const SNACKBAR_LAYOUT_S stLayout = currentLayout();
    QRect objLine(stLayout.nPaddingX, stLayout.nPaddingY, width() - 2 * stLayout.nPaddingX, stLayout.nLineStep);
    for (const QString &strLine : stLayout.lstLines) {
        objPainter.drawText(objLine, Qt::AlignCenter, strLine);
        objLine.translate(0, stLayout.nLineStep);
    }
}
