#pragma once

// A painted month: weekday captions over a 6 x 7 grid of days, Monday first.
// Around the mouse the grid shows through a soft round window (the hover
// effect); the selected day is framed and filled. A press is only noted and
// is resolved by the next paint against the grid as it is drawn, which then
// selects the day and emits siPressNewDay.

#include "widgets/calendarmonth.h"

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QWidget>

class QPainter;

class ShadowCalendar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor bgColor READ getBgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(QColor shadowColor READ getShadowColor WRITE setShadowColor)
    Q_PROPERTY(QColor selectColor READ getSelectColor WRITE setSelectColor)

public:
    explicit ShadowCalendar(QWidget *pParent = nullptr);

    QDate getSelectedDate() const { return m_objSelectedDate; }
    // Lays out the date's month and repaints; the same date or an invalid one
    // changes nothing.
    void setSelectedDate(const QDate &objDate);

    QColor getBgColor() const { return m_objBgColor; }
    QColor getTextColor() const { return m_objTextColor; }
    QColor getShadowColor() const { return m_objShadowColor; }
    QColor getSelectColor() const { return m_objSelectColor; }

    const CAL_MONTH_CELLS &getDayCells() const { return m_objCells; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setBgColor(const QColor &bgColor);
    void setTextColor(const QColor &textColor);
    void setShadowColor(const QColor &shadowColor);
    void setSelectColor(const QColor &selectColor);

signals:
    void siPressNewDay();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawBg(QPainter *pPainter);
    void drawHover(QPainter *pPainter, const QPointF &ptMouse);
    void drawWeekCaptions(QPainter *pPainter);
    void drawDays(QPainter *pPainter, const QPointF &ptMouse, bool bHover);
    void resolvePress(const QPointF &ptPress);

    QColor m_objBgColor;
    QColor m_objTextColor;
    QColor m_objShadowColor;
    QColor m_objSelectColor;
    QDate m_objSelectedDate;
    CAL_MONTH_CELLS m_objCells;
    bool m_bPressed = false;
    QPoint m_ptPressGlobal;
};
