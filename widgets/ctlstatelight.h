#pragma once

// A coloured lamp with an optional caption beside, above or below it; the
// lamp can blink. The lamp's look is written as a style sheet (corner
// radius, border, colours) but painted from the same numbers: Qt's own
// drawing of a translucent rounded border leaves notches where its sides
// meet its corners.

#include <QColor>
#include <QWidget>

class QGridLayout;
class QLabel;
class QTimer;

class CCtlStateLight : public QWidget
{
    Q_OBJECT

public:
    explicit CCtlStateLight(QWidget *pParent = nullptr);

    void SetStateColor(const QColor &objColor);
    // 0 caption left, 1 right, 2 above, 3 below.
    void SetTextPosition(int nPosition);
    void SetShrink(bool bShrink);
    // 1..10 blinks per second; other values are ignored.
    void SetShrinkFreq(int nFreq);
    void SetSquareShape(bool bSquare);
    void SetTextColor(const QColor &objColor);
    void SetTextFont(const QFont &objFont);
    void SetTextVisible(bool bVisible);
    void SetText(const QString &strText);

    // Corner radius, border width and colours of a lamp nHeight pixels high.
    struct LAMP_LOOK_S
    {
        int nRadius;
        int nBorder;
        QColor objBorder;
        QColor objFill;
    };
    static LAMP_LOOK_S LampLook(int nHeight, bool bSquare, const QColor &objColor);
    // The lamp's look as a style sheet, for a lamp nHeight pixels high.
    static QString LampStyle(int nHeight, bool bSquare, const QColor &objColor);

    // The look of the lamp as shown now (dimmed in a blink's off phase).
    QString LampStyleSheet() const;
    int BlinkInterval() const;
    bool IsBlinking() const;
    // What the owner set, for chips that compare it with their parameters.
    QColor GetStateColor() const { return m_objLampColor; }
    QString GetText() const;
    bool IsShrink() const { return IsBlinking(); }
    bool IsTextVisible() const { return m_bTextVisible; }
    QSize LampSize() const;
    // The caption as shown, cut short with an ellipsis when it has too little room.
    QString ShownText() const;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private slots:
    void slShrinkCtrl();

private:
    void ApplyLampStyle(const QColor &objColor);
    void PaintLamp();
    // Sizes the lamp for the widget size and the caption arrangement.
    void FitLamp(const QSize &objSize);
    void ApplyCaptionStyle(int nPixelSize);
    // The width the caption has beside or above the lamp.
    int CaptionRoom() const;
    // The caption elided into that room, the whole text as its tooltip.
    void ShowCaption();

    QString m_strCaption;
    QLabel *m_pCaption = nullptr;
    QLabel *m_pLamp = nullptr;
    QColor m_objShownColor; // the colour shown now, dimmed while blinking
    QGridLayout *m_pLayout = nullptr;
    int m_nTextPosition = 0;
    QColor m_objLampColor{0xFF808080u};
    QColor m_objTextColor{0xFF000000u};
    QTimer *m_pBlinkTimer = nullptr;
    bool m_bBlinkPhase = false;
    bool m_bSquare = false;
    bool m_bTextVisible = true;
};
