/*
 * Paints a row of equally wide tabs and turns mouse input into a choice of tab. No tab rectangle
 * is stored: painting and hit testing both work it out from the present size and tab count, so a
 * resize needs no extra step. The state is three indices, current, hovered and pressed, each -1
 * for none. A left press only remembers its tab; the release on the same tab makes it current and
 * emits currentChanged.
 */
#include "mainwin/platform/tabrow.h"

#include "mainwin/platform/tabgeometry.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int TAB_PADDING = 14;      // each side of a tab's content
constexpr int ICON_TEXT_GAP = 6;
constexpr int INDICATOR_HEIGHT = 3;
constexpr int MIN_TAB_WIDTH = 56;
constexpr int HOVER_ALPHA = 24;
constexpr int IDLE_TEXT_ALPHA = 170; // tabs other than the current one

} // namespace

CTabRow::CTabRow(QWidget *pParent) : QWidget(pParent)
{
    // Without tracking, moves are reported only while a button is held, and the hover shade would
    // not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CTabRow::addTab(const QString &strText, const QIcon &objIcon)
{
    m_objTabs.append({strText, objIcon});
    if (m_nCurrent < 0)
        m_nCurrent = 0;
    // Both size hints grow with the number of tabs, so the layout has to ask again.
    updateGeometry();
    update();
    return m_objTabs.size() - 1;
}

QString CTabRow::tabText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_objTabs.size() ? m_objTabs.at(nIndex).strText : QString();
}

QRect CTabRow::tabRect(int nIndex) const
{
    // An index of -1 gives an empty rectangle, which drawHover and drawIndicator rely on to draw
    // nothing.
    return TabRectInRow(size(), m_objTabs.size(), nIndex);
}

void CTabRow::setCurrentIndex(int nIndex)
{
    // The current index is ignored too, so a receiver of currentChanged that sets the same index
    // again starts no loop.
    if (nIndex < 0 || nIndex >= m_objTabs.size() || nIndex == m_nCurrent)
        return;
    // Set before the signal, so a slot that reads currentIndex() gets the new tab.
    m_nCurrent = nIndex;
    update();
    emit currentChanged(nIndex);
}

void CTabRow::setTextColor(const QColor &objColor)
{
    if (objColor == m_objTextColor)
        return;
    m_objTextColor = objColor;
    update();
}

void CTabRow::setBackgroundColor(const QColor &objColor)
{
    if (objColor == m_objBackColor)
        return;
    m_objBackColor = objColor;
    update();
}

int CTabRow::iconExtent() const
{
    // The icon follows the font: a height of 20 gives 24, and small fonts stop at 16.
    return qMax(16, qRound(fontMetrics().height() * 1.2));
}

int CTabRow::tabNaturalWidth(const Tab &stTab) const
{
    int nWidth = 2 * TAB_PADDING + fontMetrics().horizontalAdvance(stTab.strText);
    if (!stTab.objIcon.isNull())
        nWidth += iconExtent() + ICON_TEXT_GAP;
    return nWidth;
}

QSize CTabRow::sizeHint() const
{
    // The tabs share the width equally, so the widest one sets the share.
    int nShare = MIN_TAB_WIDTH;
    for (const Tab &stTab : m_objTabs)
        nShare = qMax(nShare, tabNaturalWidth(stTab));
    const int nHeight = qMax(iconExtent(), fontMetrics().height()) + 2 * TAB_PADDING + INDICATOR_HEIGHT;
    // Tabs that need 80 and 120 pixels ask for 240 together, not 200. An empty row still asks for
    // the room of one tab.
    return QSize(nShare * qMax(1, m_objTabs.size()), nHeight);
}

QSize CTabRow::minimumSizeHint() const
{
    // The text widths are left out on purpose of this minimum, as drawTab shortens a text that
    // does not fit.
    const int nHeight = qMax(iconExtent(), fontMetrics().height()) + INDICATOR_HEIGHT + 4;
    return QSize(MIN_TAB_WIDTH * qMax(1, m_objTabs.size()), nHeight);
}

void CTabRow::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The order is the stacking: the hover shade must lie under the icons and texts, and the bar
    // on top.
    drawBackground(objPainter);
    drawHover(objPainter);
    for (int i = 0; i < m_objTabs.size(); ++i)
        drawTab(objPainter, i);
    drawIndicator(objPainter);
}

void CTabRow::drawBackground(QPainter &objPainter)
{
    if (m_objBackColor.alpha() > 0)
        objPainter.fillRect(rect(), m_objBackColor);
}

void CTabRow::drawHover(QPainter &objPainter)
{
    const QRect objTab = tabRect(m_nHovered);
    if (objTab.isEmpty() || !isEnabled())
        return;
    // Made from the text colour, so the shade changes with it and needs no colour of its own.
    QColor objShade = m_objTextColor;
    objShade.setAlpha(HOVER_ALPHA);
    objPainter.fillRect(objTab, objShade);
}

void CTabRow::drawTab(QPainter &objPainter, int nIndex)
{
    const Tab &stTab = m_objTabs.at(nIndex);
    // The content is centred in the tab above the indicator bar.
    const QRect objArea = tabRect(nIndex).adjusted(TAB_PADDING / 2, 0, -TAB_PADDING / 2, -INDICATOR_HEIGHT);
    const int nIcon = stTab.objIcon.isNull() ? 0 : iconExtent();
    const int nGap = nIcon > 0 ? ICON_TEXT_GAP : 0;
    const QFontMetrics objMetrics = fontMetrics();
    // The icon and gap can be wider than a narrow tab, so the room for text stops at 0.
    const int nTextRoom = qMax(0, objArea.width() - nIcon - nGap);
    const QString strText = objMetrics.elidedText(stTab.strText, Qt::ElideRight, nTextRoom);
    const int nContent = nIcon + nGap + objMetrics.horizontalAdvance(strText);
    // Measured after the text was shortened. In an area 120 wide, an icon of 20, a gap of 6 and a
    // text of 54 make 80, so the content starts 20 in. The lower bound keeps content that is too
    // wide from starting left of the area.
    int nX = objArea.left() + qMax(0, (objArea.width() - nContent) / 2);

    const bool bCurrent = nIndex == m_nCurrent;
    if (nIcon > 0) {
        const QRect objIconRect(nX, objArea.top() + (objArea.height() - nIcon) / 2, nIcon, nIcon);
        // Opacity holds for everything the painter draws next, so it goes back to 1.0 after the
        // icon; otherwise the text, dimmed through its own alpha, would be dimmed twice.
        objPainter.setOpacity(bCurrent ? 1.0 : IDLE_TEXT_ALPHA / 255.0);
        stTab.objIcon.paint(&objPainter, objIconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        objPainter.setOpacity(1.0);
        nX += nIcon + nGap;
    }
    QColor objText = m_objTextColor;
    if (!bCurrent)
        objText.setAlpha(objText.alpha() * IDLE_TEXT_ALPHA / 255);
    objPainter.setPen(objText);
    objPainter.drawText(QRect(nX, objArea.top(), objArea.right() + 1 - nX, objArea.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, strText);
}

void CTabRow::drawIndicator(QPainter &objPainter)
{
    const QRect objBar = TabIndicatorRect(tabRect(m_nCurrent), INDICATOR_HEIGHT);
    if (!objBar.isEmpty())
        objPainter.fillRect(objBar, m_objTextColor);
}

void CTabRow::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(pEvent);
        return;
    }
    // Nothing is chosen yet; the release compares its own tab with this one.
    m_nPressed = TabIndexAt(size(), m_objTabs.size(), pEvent->pos().x());
    pEvent->accept();
}

void CTabRow::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(pEvent);
        return;
    }
    const int nPressed = m_nPressed;
    // Cleared ahead of the returns below, so that an abandoned press cannot pair with a later
    // release.
    m_nPressed = -1;
    pEvent->accept();
    // A press that slides off its tab chooses nothing, as with a button.
    if (nPressed < 0 || !rect().contains(pEvent->pos())
        || TabIndexAt(size(), m_objTabs.size(), pEvent->pos().x()) != nPressed)
        return;
    // Set directly, because setCurrentIndex() would return without a signal for a click on the
    // current tab.
    m_nCurrent = nPressed;
    update();
    emit currentChanged(nPressed);
}

void CTabRow::mouseMoveEvent(QMouseEvent *pEvent)
{
    // While a button is held, moves from outside the widget arrive as well. TabIndexAt looks at
    // the horizontal position only, so rect() has to rule out those above or below the row.
    setHovered(rect().contains(pEvent->pos()) ? TabIndexAt(size(), m_objTabs.size(), pEvent->pos().x()) : -1);
    QWidget::mouseMoveEvent(pEvent);
}

void CTabRow::leaveEvent(QEvent *pEvent)
{
    // No move event tells that the pointer has left, so without this the last tab would stay
    // shaded.
    setHovered(-1);
    QWidget::leaveEvent(pEvent);
}

void CTabRow::changeEvent(QEvent *pEvent)
{
    // The icon size and both size hints come from the font metrics, so the layout and the picture
    // are out of date after a font change.
    if (pEvent->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(pEvent);
}

void CTabRow::setHovered(int nIndex)
{
    // Moves within one tab end here, so a repaint is asked for only when the shade changes tabs.
    if (nIndex == m_nHovered)
        return;
    m_nHovered = nIndex;
    update();
}
