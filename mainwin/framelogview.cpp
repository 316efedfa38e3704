/*
 * Shows log rows from a ring of fixed capacity and overwrites the oldest ones when it is full.
 * Rows are stored as raw records; their text is made only when they are drawn or copied, and the
 * scroll range comes from an estimate of their width. Row numbers count from the oldest row held,
 * so they shift when rows are dropped, and AppendRows moves the selection and the scroll position
 * to match. The vertical scroll bar's value is the number of the first shown row, which painting
 * and mouse handling both build on. A change to the row count, the widest row, the font or the
 * size has to be followed by UpdateScrollBars.
 */
#include "mainwin/framelogview.h"

#include "app/msgtable.h"
#include "mainwin/framelogformat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int MSG_COPY = 427;
constexpr int MSG_SELECT_ALL = 1882;
// Space around the lines, as a text document leaves it.
constexpr int VIEW_MARGIN = 4;
// Characters of the time text "[yyyy-MM-dd hh:mm:ss-zzz]" and the "-" after the source.
constexpr int LINE_FIXED_CHARS = 25 + 1;

// Character cells of a text in a fixed-pitch font: wide (East Asian) characters take two.
int TextCells(const QString &strText)
{
    // Each UTF-16 unit counts as one cell and those from 0x1100 up as two, so "A" is 1 and a
    // Chinese character is 2.
    int nCells = strText.size();
    for (const QChar chValue : strText) {
        if (chValue.unicode() >= 0x1100)
            ++nCells;
    }
    return nCells;
}

// An upper bound of a row's character cells, from its sizes alone, so no
// line is written out to size the scroll bar: three cells a byte cover the
// hex text (two digits and a blank), a short TCP frame is padded up to its
// header's bracket; a state line's UTF-8 bytes are at least its cells.
int RowCells(const FRAME_LOG_ROW_S &stRow)
{
    // The closing 2 is for the parentheses around the connection name.
    int nCells = LINE_FIXED_CHARS + TextCells(stRow.strPortName) + TextCells(stRow.strLinkName) + 2;
    if (stRow.nKind == FRAME_KIND_STATE)
        return nCells + stRow.objData.size();
    nCells += TextCells(FrameKindText(stRow.nKind));
    // An ASCII frame reads as its characters, a blank after each pair.
    if (stRow.nTransMode == 1 && !stRow.bRaw)
        return nCells + 2 * stRow.objData.size() + 2;
    // Eight bytes as a TCP frame take 23 characters of hex text and two brackets, 25 in all,
    // within the 24 + 2 counted here. An empty one is padded to 19, within 18 + 2.
    return nCells + std::max(3 * stRow.objData.size(), TCP_HEADER_TEXT_LEN) + 2;
}

} // namespace

// objData holds UTF-8 text for a state row and the bytes of the frame for other kinds.
QString FrameLogRowText(const FRAME_LOG_ROW_S &stRow)
{
    const QString strData = stRow.nKind == FRAME_KIND_STATE
                                ? QString::fromUtf8(stRow.objData.constData(), stRow.objData.size())
                                : FormatFrameBytes(stRow.objData, stRow.nTransMode, stRow.bRaw);
    return FrameLogLine(stRow.nTime, FrameSourceText(stRow.strPortName, stRow.strLinkName), stRow.nKind, strData);
}

CFrameLogView::CFrameLogView(int nCapacity, QWidget *pParent)
    : QAbstractScrollArea(pParent), m_nCapacity(std::max(1, nCapacity))
{
    // The colours are looked up once and indexed by kind; the last entry serves the unknown kinds.
    // RowColour depends on this order.
    for (int nKind = 0; nKind <= FRAME_KIND_UNKNOWN; ++nKind)
        m_lstKindColours.append(QColor(GetFrameKindColor(nKind)));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);

    m_pCopyAct = new QAction(GetMsgText(MSG_COPY), this);
    m_pCopyAct->setObjectName("frameLogCopy");
    connect(m_pCopyAct, &QAction::triggered, this, &CFrameLogView::CopySelection);
    m_pSelectAllAct = new QAction(GetMsgText(MSG_SELECT_ALL), this);
    m_pSelectAllAct->setObjectName("frameLogSelectAll");
    connect(m_pSelectAllAct, &QAction::triggered, this, &CFrameLogView::SelectAll);
}

// Turns a row number into a ring index. The ring must have at least one slot, or the modulo
// divides by zero. With capacity 3 and head 1, rows 0, 1 and 2 are in slots 1, 2 and 0.
int CFrameLogView::Slot(int nRow) const
{
    return (m_nHead + nRow) % m_vecRing.size();
}

const FRAME_LOG_ROW_S &CFrameLogView::Row(int nRow) const
{
    return m_vecRing.at(Slot(nRow));
}

// Appends lstRows from index nFrom on. A batch larger than the capacity keeps only its last rows.
// The view follows new rows only if it was at the end before; otherwise it stays on the lines the
// user is reading.
void CFrameLogView::AppendRows(const QVector<FRAME_LOG_ROW_S> &lstRows, int nFrom)
{
    if (nFrom >= lstRows.size())
        return;
    QScrollBar *pBar = verticalScrollBar();
    // Read before the range changes, since a larger maximum would make a view at the end look
    // scrolled back. It also holds while all rows fit, when the maximum is 0.
    const bool bFollow = pBar->value() >= pBar->maximum();
    // Rows that do not fit go before any of them is copied.
    nFrom = std::max(nFrom, lstRows.size() - m_nCapacity);
    int nDropped = 0;
    for (int i = nFrom; i < lstRows.size(); ++i) {
        const FRAME_LOG_ROW_S &stRow = lstRows.at(i);
        // Only ever grows until Clear, so dropping the widest row does not narrow the scroll
        // range.
        m_nWidestChars = std::max(m_nWidestChars, RowCells(stRow));
        if (m_vecRing.size() < m_nCapacity) {
            // Not yet full: the head stays at the start.
            if (m_nCount < m_vecRing.size())
                m_vecRing[m_nCount] = stRow;
            else
                m_vecRing.append(stRow);
            ++m_nCount;
        } else if (m_nCount < m_nCapacity) {
            // Reached after Clear on a ring that had all its slots: they are filled again from the
            // head without dropping a row.
            m_vecRing[Slot(m_nCount)] = stRow;
            ++m_nCount;
        } else {
            // The ring is full: the new row takes the slot of the oldest, and the next oldest
            // becomes row 0.
            m_vecRing[m_nHead] = stRow;
            m_nHead = (m_nHead + 1) % m_nCapacity;
            ++nDropped;
        }
    }
    if (nDropped > 0) {
        // The selection and a scrolled-back view stay on the same lines.
        if (m_nSelAnchor >= 0) {
            // A selection from 2 to 5 becomes -1 to 2 after three dropped rows and is then cut to
            // 0 to 2. It is removed only when both ends are gone.
            m_nSelAnchor -= nDropped;
            m_nSelEnd -= nDropped;
            if (std::max(m_nSelAnchor, m_nSelEnd) < 0)
                m_nSelAnchor = m_nSelEnd = -1;
            else {
                m_nSelAnchor = std::max(m_nSelAnchor, 0);
                m_nSelEnd = std::max(m_nSelEnd, 0);
            }
        }
        if (!bFollow)
            pBar->setValue(pBar->value() - nDropped);
    }
    // The range has to be updated before the jump to its maximum, or the view would stop short of
    // the new rows.
    UpdateScrollBars();
    if (bFollow)
        pBar->setValue(pBar->maximum());
    viewport()->update();
}

void CFrameLogView::Clear()
{
    // The ring keeps its slots: they are overwritten by the next lines.
    m_nHead = 0;
    m_nCount = 0;
    m_nWidestChars = 0;
    m_nSelAnchor = m_nSelEnd = -1;
    UpdateScrollBars();
    viewport()->update();
}

// Both painting and copying use this, so copied text has the same replacement characters as the
// view.
QString CFrameLogView::RowText(int nRow) const
{
    return FrameViewText(FrameLogRowText(Row(nRow)));
}

// An invalid colour marks a row without colouring; drawRows then uses the palette's text colour.
// Negative kinds and those past the state kind use the last entry, which keeps the index in range.
QColor CFrameLogView::RowColour(int nRow) const
{
    const FRAME_LOG_ROW_S &stRow = Row(nRow);
    if (!stRow.bColoured)
        return QColor();
    return m_lstKindColours.at(stRow.nKind >= 0 && stRow.nKind <= FRAME_KIND_STATE ? stRow.nKind
                                                                                    : FRAME_KIND_UNKNOWN);
}

int CFrameLogView::FirstShownRow() const
{
    return verticalScrollBar()->value();
}

// Counts whole rows only, and at least one even in a very low viewport. A height of 100 with rows
// of 16 gives 96 / 16 = 6.
int CFrameLogView::ShownRowCount() const
{
    return std::max(1, (viewport()->height() - VIEW_MARGIN) / RowHeight());
}

void CFrameLogView::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CFrameLogView::setPlaceholderText(const QString &strText)
{
    m_strPlaceholder = strText;
    if (m_nCount == 0)
        viewport()->update();
}

int CFrameLogView::SelectionFirst() const
{
    return m_nSelAnchor < 0 ? -1 : std::min(m_nSelAnchor, m_nSelEnd);
}

int CFrameLogView::SelectionLast() const
{
    return m_nSelAnchor < 0 ? -1 : std::max(m_nSelAnchor, m_nSelEnd);
}

// nFirst becomes the anchor and nLast the moving end, so nLast may be the smaller one. An empty
// view or a negative nFirst clears the selection, which is also what SelectAll does with no rows.
void CFrameLogView::SelectRows(int nFirst, int nLast)
{
    if (m_nCount == 0 || nFirst < 0) {
        m_nSelAnchor = m_nSelEnd = -1;
    } else {
        m_nSelAnchor = std::min(nFirst, m_nCount - 1);
        m_nSelEnd = std::clamp(nLast, 0, m_nCount - 1);
    }
    viewport()->update();
}

void CFrameLogView::SelectAll()
{
    SelectRows(0, m_nCount - 1);
}

QString CFrameLogView::SelectedText() const
{
    return RowsText(SelectionFirst(), SelectionLast());
}

QString CFrameLogView::PlainText() const
{
    return RowsText(0, m_nCount - 1);
}

// Includes both ends. A first row of -1, meaning no selection, gives an empty string.
QString CFrameLogView::RowsText(int nFirst, int nLast) const
{
    QStringList lstLines;
    for (int nRow = nFirst; nRow >= 0 && nRow <= nLast; ++nRow)
        lstLines << RowText(nRow);
    return lstLines.join(QLatin1Char('\n'));
}

int CFrameLogView::RowTop(int nRow) const
{
    return VIEW_MARGIN + (nRow - FirstShownRow()) * RowHeight();
}

// Without a selection the clipboard keeps its content.
void CFrameLogView::CopySelection() const
{
    if (SelectionFirst() >= 0)
        QApplication::clipboard()->setText(SelectedText());
}

QSize CFrameLogView::sizeHint() const
{
    return QSize(600, 10 * RowHeight() + 2 * VIEW_MARGIN);
}

QSize CFrameLogView::minimumSizeHint() const
{
    return QSize(100, 2 * RowHeight() + 2 * VIEW_MARGIN);
}

// At least 1, because RowAt and ShownRowCount divide by it.
int CFrameLogView::RowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

// Can return a row outside those held, so callers clamp it. Division rounds toward zero; without
// the extra 1, a point just above the first line would count as that line. With rows of 16 and
// first row 10, y = 20 gives 11 and y = 2 gives 9.
int CFrameLogView::RowAt(int nY) const
{
    return FirstShownRow() + (nY - VIEW_MARGIN) / RowHeight() - (nY < VIEW_MARGIN ? 1 : 0);
}

void CFrameLogView::UpdateScrollBars()
{
    const int nShown = ShownRowCount();
    QScrollBar *pVertical = verticalScrollBar();
    // The maximum is the first row of the last full page: 100 rows with 6 shown give 0 to 94.
    // setRange also pulls the current value back inside.
    pVertical->setRange(0, std::max(0, m_nCount - nShown));
    pVertical->setPageStep(nShown);
    // The estimate is in cells as wide as "0", so it suits a fixed-pitch font.
    const int nWidth = m_nWidestChars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 2 * VIEW_MARGIN;
    QScrollBar *pHorizontal = horizontalScrollBar();
    pHorizontal->setRange(0, std::max(0, nWidth - viewport()->width()));
    pHorizontal->setPageStep(viewport()->width());
}

void CFrameLogView::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter objPainter(viewport());
    if (m_nCount == 0) {
        drawPlaceholder(objPainter);
        return;
    }
    const int nFirst = FirstShownRow();
    // A partly shown row at the bottom is drawn too.
    const int nLast = std::min(m_nCount - 1, nFirst + ShownRowCount());
    drawRows(objPainter, nFirst, nLast);
}

void CFrameLogView::drawRows(QPainter &objPainter, int nFirst, int nLast)
{
    const int nHeight = RowHeight();
    const int nAscent = fontMetrics().ascent();
    // Horizontal scrolling is in pixels and moves the text only; the highlight below always spans
    // the whole viewport.
    const int nLeft = VIEW_MARGIN - horizontalScrollBar()->value();
    const QPalette &objPalette = palette();
    const int nSelFirst = SelectionFirst();
    const int nSelLast = SelectionLast();
    for (int nRow = nFirst; nRow <= nLast; ++nRow) {
        const int nTop = RowTop(nRow);
        QColor objColour = RowColour(nRow);
        if (nRow >= nSelFirst && nRow <= nSelLast && nSelFirst >= 0) {
            // The highlight goes in before the text, and its text colour replaces the kind's
            // colour so that the row stays readable.
            objPainter.fillRect(QRect(0, nTop, viewport()->width(), nHeight), objPalette.highlight());
            objColour = objPalette.color(QPalette::HighlightedText);
        } else if (!objColour.isValid()) {
            objColour = objPalette.color(QPalette::Text);
        }
        objPainter.setPen(objColour);
        objPainter.drawText(nLeft, nTop + nAscent, RowText(nRow));
    }
}

void CFrameLogView::drawPlaceholder(QPainter &objPainter)
{
    if (m_strPlaceholder.isEmpty())
        return;
    objPainter.setPen(palette().color(QPalette::PlaceholderText));
    objPainter.drawText(viewport()->rect().adjusted(VIEW_MARGIN, VIEW_MARGIN, -VIEW_MARGIN, -VIEW_MARGIN),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_strPlaceholder);
}

void CFrameLogView::resizeEvent(QResizeEvent *pEvent)
{
    QScrollBar *pBar = verticalScrollBar();
    // Taken before the new size changes the range, as in AppendRows, so a view at the end is still
    // at the end after the resize.
    const bool bFollow = pBar->value() >= pBar->maximum();
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateScrollBars();
    if (bFollow)
        ScrollToEnd();
}

void CFrameLogView::changeEvent(QEvent *pEvent)
{
    QAbstractScrollArea::changeEvent(pEvent);
    // The row height and character width come from the font, so both ranges change with it.
    if (pEvent->type() == QEvent::FontChange)
        UpdateScrollBars();
}

void CFrameLogView::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton && pEvent->button() != Qt::RightButton)
        return;
    if (m_nCount == 0)
        return;
    // A click below the last row selects the last row. The clamp needs at least one row, hence the
    // test before it.
    const int nRow = std::clamp(RowAt(pEvent->pos().y()), 0, m_nCount - 1);
    // A right click on the selection keeps it for the menu's Copy.
    if (pEvent->button() == Qt::RightButton && nRow >= SelectionFirst() && nRow <= SelectionLast())
        return;
    // With Shift only the moving end changes; the anchor stays, so the range can be extended in
    // either direction. Other clicks, including a right click outside the selection, select the
    // single row.
    if (pEvent->button() == Qt::LeftButton && (pEvent->modifiers() & Qt::ShiftModifier) && m_nSelAnchor >= 0)
        m_nSelEnd = nRow;
    else
        m_nSelAnchor = m_nSelEnd = nRow;
    viewport()->update();
}

void CFrameLogView::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (!(pEvent->buttons() & Qt::LeftButton) || m_nSelAnchor < 0 || m_nCount == 0)
        return;
    // Dragged past the top or the bottom, the view scrolls a line at a time.
    if (pEvent->pos().y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pEvent->pos().y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Comes after the scroll step, so the row is worked out from the new first row and the
    // selection grows with the scrolling.
    m_nSelEnd = std::clamp(RowAt(pEvent->pos().y()), 0, m_nCount - 1);
    viewport()->update();
}

void CFrameLogView::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent == QKeySequence::Copy) {
        CopySelection();
        return;
    }
    if (pEvent == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    // Home and End act here only with Ctrl; other keys go to the base class below.
    if (pEvent->key() == Qt::Key_Home && (pEvent->modifiers() & Qt::ControlModifier)) {
        verticalScrollBar()->setValue(0);
        return;
    }
    if (pEvent->key() == Qt::Key_End && (pEvent->modifiers() & Qt::ControlModifier)) {
        ScrollToEnd();
        return;
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

void CFrameLogView::contextMenuEvent(QContextMenuEvent *pEvent)
{
    QMenu objMenu(this);
    // The actions belong to the view and outlive this temporary menu, so their enabled state is
    // set again each time it opens.
    m_pCopyAct->setEnabled(SelectionFirst() >= 0);
    objMenu.addAction(m_pCopyAct);
    m_pSelectAllAct->setEnabled(RowCount() > 0);
    objMenu.addAction(m_pSelectAllAct);
    objMenu.exec(pEvent->globalPos());
}
