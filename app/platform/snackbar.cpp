#include "app/platform/snackbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int BOX_MIN_WIDTH = 500;
constexpr int BOX_MIN_HEIGHT = 40;
constexpr int BOX_PADDING_X = 24;
constexpr int BOX_PADDING_Y = 10;
constexpr int BOX_BOTTOM_MARGIN = 20;
constexpr qreal BOX_RADIUS = 8.0;
constexpr qreal BOX_OPACITY = 0.9;
constexpr QRgb BOX_BACKGROUND = 0xFF323232;
constexpr QRgb BOX_TEXT = 0xFFFFFFFF;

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

void CSnackbar::addMessage(const QString &strText)
{
    m_objQueue.append(strText);
    if (m_enState == STATE_IDLE)
        showNext();
}

void CSnackbar::showNext()
{
    // Without a parent there is nowhere to show: the queue waits for one.
    if (m_objQueue.isEmpty() || parentWidget() == nullptr)
        return;
    m_strCurrent = m_objQueue.takeFirst();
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
    if (m_enState != STATE_SLIDING_IN && m_enState != STATE_SHOWN)
        return;
    m_objHideTimer.stop();
    m_objSlide.stop();
    m_enState = STATE_SLIDING_OUT;
    m_objSlide.setStartValue(m_fProgress);
    m_objSlide.setEndValue(0.0);
    m_objSlide.start();
}

void CSnackbar::slSlideFinished()
{
    if (m_enState == STATE_SLIDING_IN) {
        m_enState = STATE_SHOWN;
        m_objHideTimer.start();
        return;
    }
    if (m_enState != STATE_SLIDING_OUT)
        return;
    const QString strHidden = m_strCurrent;
    m_strCurrent.clear();
    m_enState = STATE_IDLE;
    hide();
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    emit siMessageHidden(strHidden);
    showNext();
}

QSize CSnackbar::boxSize() const
{
    // One line when it fits the parent, else wrapped; never below the minimum box.
    const int nParentWidth = parentWidget() != nullptr ? parentWidget()->width() : BOX_MIN_WIDTH;
    const QFontMetrics objMetrics(font());
    const int nOneLine = objMetrics.horizontalAdvance(m_strCurrent) + 2 * BOX_PADDING_X;
    const int nWidth = qMax(BOX_MIN_WIDTH, qMin(nOneLine, nParentWidth - 2 * BOX_PADDING_X));
    const QRect objText = objMetrics.boundingRect(QRect(0, 0, nWidth - 2 * BOX_PADDING_X, 0),
                                                  Qt::AlignCenter | Qt::TextWordWrap, m_strCurrent);
    return QSize(nWidth, qMax(BOX_MIN_HEIGHT, objText.height() + 2 * BOX_PADDING_Y));
}

void CSnackbar::placeBox()
{
    const QWidget *pParent = parentWidget();
    if (pParent == nullptr || m_enState == STATE_IDLE)
        return;
    const QSize objSize = boxSize();
    const int nTravel = objSize.height() + BOX_BOTTOM_MARGIN;
    setGeometry((pParent->width() - objSize.width()) / 2,
                pParent->height() - qRound(nTravel * m_fProgress),
                objSize.width(), objSize.height());
}

bool CSnackbar::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr) {
        parentWidget()->removeEventFilter(this);
    } else if (pEvent->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        parentWidget()->installEventFilter(this);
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
    objPainter.drawText(rect().adjusted(BOX_PADDING_X, BOX_PADDING_Y, -BOX_PADDING_X, -BOX_PADDING_Y),
                        Qt::AlignCenter | Qt::TextWordWrap, m_strCurrent);
}
