#pragma once

// The frame log's view: a ring of the latest lines, kept as the events
// they are (bytes, kind, channel) and written out as text only for the rows
// on screen, so a flood costs a copy of each event and one repaint a tick.
// Whole lines are selected and copied; one row per line, no wrapping.

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

class QAction;

// One line of the frame log with what its text is written from: the
// framing and the switches that were in force when it reached the view.
struct FRAME_LOG_ROW_S
{
    static constexpr quint16 FRAMING_UNSET = 0xFFFF;
    qint64 nTime = 0;
    QString strPortName;
    QString strLinkName;
    QByteArray objData;     // the frame's bytes; a state line's UTF-8 text
    int nKind = 0;
    quint16 nTransMode = FRAMING_UNSET;   // read as RTU while unset
    bool bRaw = false;
    bool bColoured = true;
};

// The log line of a row (as the file has it).
QString FrameLogRowText(const FRAME_LOG_ROW_S &stRow);

class CFrameLogView : public QAbstractScrollArea
{
    Q_OBJECT
    // Every line, one a line, as shown: what a reader of the window's text gets.
    Q_PROPERTY(QString plainText READ PlainText)

public:
    explicit CFrameLogView(int nCapacity, QWidget *pParent = nullptr);

    // Rows from nFrom on at the end; past the capacity the oldest go. A view
    // scrolled to its end follows them; one scrolled back keeps its lines.
    void AppendRows(const QVector<FRAME_LOG_ROW_S> &lstRows, int nFrom = 0);
    void Clear();
    int RowCount() const { return m_nCount; }
    const FRAME_LOG_ROW_S &Row(int nRow) const;
    // The row as the view shows it: on one line, control characters as U+FFFD.
    QString RowText(int nRow) const;
    // The kind's colour; invalid for a row appended while colour was off.
    QColor RowColour(int nRow) const;
    QString PlainText() const;
    // The first row at the top of the view.
    int FirstShownRow() const;
    int ShownRowCount() const;
    void ScrollToEnd();

    // Shown while the view holds no line.
    QString placeholderText() const { return m_strPlaceholder; }
    void setPlaceholderText(const QString &strText);

    // Selected rows, first and last; -1 when none.
    int SelectionFirst() const;
    int SelectionLast() const;
    void SelectRows(int nFirst, int nLast);
    void SelectAll();
    // The selected lines, one a line, as shown.
    QString SelectedText() const;
    // Where a row's top is in the viewport.
    int RowTop(int nRow) const;
    void CopySelection() const;
    QAction *CopyAction() const { return m_pCopyAct; }
    QAction *SelectAllAction() const { return m_pSelectAllAct; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    int Slot(int nRow) const;
    int RowHeight() const;
    int RowAt(int nY) const;
    QString RowsText(int nFirst, int nLast) const;
    void UpdateScrollBars();
    void drawRows(QPainter &objPainter, int nFirst, int nLast);
    void drawPlaceholder(QPainter &objPainter);

    int m_nCapacity;
    QVector<FRAME_LOG_ROW_S> m_vecRing;
    int m_nHead = 0;
    int m_nCount = 0;
    // The widest line so far (since the view was last emptied), in character cells.
    int m_nWidestChars = 0;
    int m_nSelAnchor = -1;
    int m_nSelEnd = -1;
    QString m_strPlaceholder;
    QVector<QColor> m_lstKindColours;
    QAction *m_pCopyAct = nullptr;
    QAction *m_pSelectAllAct = nullptr;
};
