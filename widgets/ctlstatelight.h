#pragma once

// A lamp with an optional caption beside, above or below it. The lamp is a
// circle or a rounded square filled with the state colour and can blink.

#include <QColor>
#include <QTimer>
#include <QWidget>

class CCtlStateLight : public QWidget
{
    Q_OBJECT

public:
    explicit CCtlStateLight(QWidget *pParent = nullptr);

    void SetStateColor(const QColor &objColor);
    QColor GetStateColor() const { return m_objStateColor; }
    void SetText(const QString &strText);
    QString GetText() const { return m_strText; }
    void SetTextColor(const QColor &objColor);
    QColor GetTextColor() const { return m_objTextColor; }
    // 0 left of the lamp, 1 right, 2 above, 3 below; others are ignored.
    void SetTextPosition(int nPosition);
    int GetTextPosition() const { return m_nTextPosition; }
    void SetTextVisible(bool bVisible);
    bool IsTextVisible() const { return m_bTextVisible; }
    void SetSquareShape(bool bSquare);
    bool IsSquareShape() const { return m_bSquare; }
    void SetShrink(bool bShrink);
    bool IsShrink() const { return m_objBlinkTimer.isActive(); }
    // Blinks per second, 1 to 10; other values are ignored.
    void SetShrinkFreq(int nHz);
    int GetShrinkFreq() const { return m_nShrinkHz; }
    // The lamp's place inside the widget as painted now.
    QRectF LampRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawLamp(QPainter *pPainter, const QRectF &objLamp);
    void drawCaption(QPainter *pPainter, const QRectF &objCaption);
    QRectF captionRect() const;

    QColor m_objStateColor{0xCC, 0xCC, 0xCC};
    QColor m_objTextColor{Qt::black};
    QString m_strText;
    int m_nTextPosition = 0;
    bool m_bTextVisible = true;
    bool m_bSquare = false;
    int m_nShrinkHz = 2;
    bool m_bDark = false;
    QTimer m_objBlinkTimer;
};
