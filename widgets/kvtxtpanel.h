/*
 * Holds the texts, colours, border and font sizes of a two-part panel and declares the steps that
 * paint it. The value line is joined from value and unit on request, so neither setter has to keep
 * a combined string up to date. fittedTexts returns title and value line together, and the helpers
 * that draw text take that struct as an argument rather than asking for it themselves. All three
 * draw helpers work on a painter and an outline path handed to them.
 */
#pragma once

// A painted two-part panel: a title band on top and a value with its unit
// below, inside a rounded border.

#include "widgets/txtpanellayout.h"

#include <QColor>
#include <QString>
#include <QWidget>

class CKvTxtPanel : public QWidget
{
public:
    explicit CKvTxtPanel(QWidget *pParent = nullptr);
    ~CKvTxtPanel() override;

    void setTitle(const QString &strTitle);
    void setValue(const QString &strValue);
    void setUnit(const QString &strUnit);
    void setTopColor(const QColor &objColor);
    void setBottomColor(const QColor &objColor);
    void setTitleColor(const QColor &objColor);
    void setValueColor(const QColor &objColor);
    void setBorderColor(const QColor &objColor);
    void setBorderRadius(int nRadius);
    void setBorderWidth(int nWidth);
    void setTitleFontSize(int nPixels);
    void setValueFontSize(int nPixels);

    QString title() const { return m_strTitle; }
    QString value() const { return m_strValue; }
    QString unit() const { return m_strUnit; }
    QColor topColor() const { return m_objTopColor; }
    QColor bottomColor() const { return m_objBottomColor; }
    QColor titleColor() const { return m_objTitleColor; }
    QColor valueColor() const { return m_objValueColor; }
    QColor borderColor() const { return m_objBorderColor; }
    int borderRadius() const { return m_nBorderRadius; }
    int borderWidth() const { return m_nBorderWidth; }
    int titleFontSize() const { return m_nTitleFontSize; }
    int valueFontSize() const { return m_nValueFontSize; }
    // The value line as painted: the value, a blank and the unit.
    QString valueText() const { return m_strValue + " " + m_strUnit; }
    // Both texts as the panel draws them at its present size.
    TxtPanelTexts fittedTexts() const;

protected:
    bool event(QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    // The outline and the fitted texts come in from the caller, so one paint can work them out
    // once and give the same result to title and value.
    void drawTitle(QPainter *pPainter, const QPainterPath &objOutline, const TxtPanelTexts &stTexts);
    void drawValue(QPainter *pPainter, const QPainterPath &objOutline, const QRectF &objValue,
                   const TxtPanelTexts &stTexts);
    void drawBorder(QPainter *pPainter, const QPainterPath &objOutline);

    QString m_strTitle = "TITLE";
    QString m_strValue = "100";
    // Starts empty, and valueText adds its blank regardless: with these starting values it returns
    // "100" followed by a blank.
    QString m_strUnit;
    QColor m_objTopColor{"#007F7E"};
    QColor m_objBottomColor{"#333365"};
    QColor m_objTitleColor{Qt::white};
    QColor m_objValueColor{Qt::white};
    QColor m_objBorderColor{70, 130, 180};
    int m_nBorderRadius = 10;
    int m_nBorderWidth = 2;
    int m_nTitleFontSize = 20;
    int m_nValueFontSize = 20;
};
